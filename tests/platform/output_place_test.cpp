// Where a name leads: the folder and the last name of its links, found by
// descriptors, and whether two names lead to one file.
#include "output_place.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Device and inode together identify one file system object, whatever path reached it; inode
// numbers alone can repeat across devices.
struct Identity {
  dev_t device;
  ino_t inode;
};

// Uses fstat on the descriptor, so it reports the folder that is held open even after its path has
// changed; EXPECT_EQ is used because the ASSERT macros need a void function.
Identity IdentityOfFolder(int descriptor) {
  struct stat status;
  EXPECT_EQ(::fstat(descriptor, &status), 0);
  return {status.st_dev, status.st_ino};
}

// stat follows links, so this is the identity of whatever path finally leads to.
Identity IdentityOfPath(const fs::path& path) {
  struct stat status;
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  return {status.st_dev, status.st_ino};
}

class OutputPlaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.root() / "work");
    fs::create_directories(dir.root() / "other" / "deep");
    // Keeps the starting folder as an O_PATH descriptor, so that TearDown can return to it with
    // fchdir after the chdir below.
    saved = ::open(".", O_PATH | O_DIRECTORY);
    // From here on, the tests' relative names, and the links created with them, are resolved from
    // work.
    ASSERT_EQ(::chdir((dir.root() / "work").c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(::fchdir(saved), 0);
    ::close(saved);
  }

  // Find path and expect the place to be name in folder.
  void ExpectPlace(const char* path, const fs::path& folder, const std::string& name) {
    platform::OutputPlace place;
    ASSERT_TRUE(place.Find(path)) << path;
    // Compared by identity, since Folder gives only a descriptor and no path.
    const Identity found = IdentityOfFolder(place.Folder());
    const Identity expected = IdentityOfPath(folder);
    EXPECT_EQ(found.device, expected.device) << path;
    EXPECT_EQ(found.inode, expected.inode) << path;
    EXPECT_EQ(place.Name(), name) << path;
  }

  ScratchDir dir;
  int saved = -1;
};

TEST_F(OutputPlaceTest, FollowsLinksToTheFolderAndNameOfTheirEnd) {
  const fs::path other = dir.root() / "other";
  fs::create_symlink("../other/deep/target.dat", "relative.dat");
  fs::create_symlink(other / "deep" / "absolute.dat", "absolute.dat");
  fs::create_symlink("relative.dat", "chain.dat");
  // A relative link is read from the folder that holds it.
  fs::create_symlink("sibling.dat", other / "deep" / "inner.dat");
  fs::create_symlink("../other/deep/inner.dat", "into_inner.dat");

  // plain.dat does not exist, yet its place is still work: the last name need not be there.
  ExpectPlace("plain.dat", dir.root() / "work", "plain.dat");
  ExpectPlace("relative.dat", other / "deep", "target.dat");
  ExpectPlace("absolute.dat", other / "deep", "absolute.dat");
  ExpectPlace("chain.dat", other / "deep", "target.dat");
  // into_inner.dat leads to other/deep/inner.dat, whose text sibling.dat is read from other/deep
  // and not from work, so the end is other/deep/sibling.dat.
  ExpectPlace("into_inner.dat", other / "deep", "sibling.dat");
  ExpectPlace("../other/deep/x.dat", other / "deep", "x.dat");
  ExpectPlace((other / "y.dat").c_str(), other, "y.dat");
}

TEST_F(OutputPlaceTest, RefusesLoopsMissingFoldersAndNamesOfNoEntry) {
  fs::create_symlink("loop_b", "loop_a");
  fs::create_symlink("loop_a", "loop_b");
  fs::create_symlink("missing/inner.dat", "into_missing.dat");
  platform::OutputPlace place;
  EXPECT_FALSE(place.Find("loop_a"));
  EXPECT_EQ(errno, ELOOP);
  EXPECT_FALSE(place.Find("into_missing.dat"));
  EXPECT_FALSE(place.Find("missing/x.dat"));
  // Each of these leads to no last name an entry could take, so Find fails for every one.
  for (const char* name : {"", ".", "..", "sub/", "/"}) EXPECT_FALSE(place.Find(name)) << name;
  // Found stays false when every Find has failed.
  EXPECT_FALSE(place.Found());
}

TEST_F(OutputPlaceTest, KeepsItsFolderWhenTheFolderIsMoved) {
  platform::OutputPlace place;
  ASSERT_TRUE(place.Find("../other/deep/z.dat"));
  // The move comes after Find, yet openat through the held descriptor still creates z.dat under
  // moved.
  fs::rename(dir.root() / "other", dir.root() / "moved");
  const int file = ::openat(place.Folder(), place.Name().c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(file, 0);
  ::close(file);
  EXPECT_TRUE(fs::exists(dir.root() / "moved" / "deep" / "z.dat"));
}

TEST_F(OutputPlaceTest, TellsWhetherTwoNamesLeadToOneFile) {
  const fs::path work = dir.root() / "work";
  std::FILE* file = std::fopen("a.dat", "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  fs::create_hard_link("a.dat", "hard.dat");
  fs::create_symlink("a.dat", "soft.dat");
  fs::create_symlink("new.dat", "to_new.dat");
  fs::create_symlink(work / "new.dat", "to_new_absolute.dat");
  fs::create_symlink("/dev/null", "null_a");
  fs::create_symlink("/dev/null", "null_b");
  struct Case {
    const char* first;
    const char* second;
    bool one;
  };
  // to_new.dat holds relative text and to_new_absolute.dat absolute text, but both end at
  // work/new.dat, so how a link's text is written does not change the answer.
  const Case cases[] = {
      {"a.dat", "hard.dat", true},
      {"a.dat", "soft.dat", true},
      {"a.dat", "b.dat", false},
      {"new.dat", "to_new.dat", true},  // neither there: the same place
      {"to_new.dat", "to_new_absolute.dat", true},
      {"new.dat", "other.dat", false},
      {"null_a", "null_b", false},  // devices are no file to lose
      {"null_a", "new.dat", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::LeadToOneFile(c.first, c.second), c.one) << c.first << " " << c.second;
}

}  // namespace
