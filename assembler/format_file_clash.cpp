#include "format_file_clash.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "output_place.h"

namespace {

enum class Comparison { kOtherFile, kSameFile, kUnknown };

bool EndsInMeta(const std::string& name) {
  constexpr std::string_view kSuffix = ".meta";
  return name.size() >= kSuffix.size() &&
         name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

// The entry name of the working folder against the output. A name that
// leads to no file (a dangling link, a loop of links) is no file an include
// could read; any other failure leaves it unknown.
Comparison CompareEntry(const std::string& name, const platform::FileIdentity& identity) {
  struct stat status;
  if (::stat(name.c_str(), &status) != 0)
    return errno == ENOENT || errno == ELOOP ? Comparison::kOtherFile : Comparison::kUnknown;
  return platform::IdentityOf(status).SameFileAs(identity) ? Comparison::kSameFile
                                                           : Comparison::kOtherFile;
}

// The working folder's names that end in ".meta", in name order; false when
// the folder cannot be listed to its end.
bool ListMetaNames(std::vector<std::string>& names) {
  DIR* folder = ::opendir(".");
  if (folder == nullptr) return false;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(folder);
    if (entry == nullptr) break;
    std::string name = entry->d_name;
    if (EndsInMeta(name)) names.push_back(std::move(name));
  }
  const bool complete = errno == 0;
  ::closedir(folder);
  std::sort(names.begin(), names.end());
  return complete;
}

// The names under which the output could be a *.meta entry of the working
// folder that a listing would have shown: its own last name, and the last
// name of its links. False when its links cannot be followed: the names
// found are compared all the same.
bool NamesOfItsOwn(const char* name, std::vector<std::string>& names) {
  const char* slash = std::strrchr(name, '/');
  names.emplace_back(slash != nullptr ? slash + 1 : name);
  struct stat status;
  if (::lstat(name, &status) != 0) return false;
  if (!S_ISLNK(status.st_mode)) return true;
  platform::OutputPlace place;
  if (!place.Find(name)) return false;
  names.push_back(place.Name());
  return true;
}

}  // namespace

FormatFileClash CompareWithFormatFiles(const char* name, const platform::FileIdentity& identity) {
  static std::string found;  // named by the refusal after this returns
  FormatFileClash clash;
  std::vector<std::string> names;
  const bool listed = ListMetaNames(names);
  bool followed = true;
  if (!listed) {
    names.clear();
    followed = NamesOfItsOwn(name, names);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& own) { return !EndsInMeta(own); }),
                names.end());
  }
  for (std::string& entry : names) {
    const Comparison comparison = CompareEntry(entry, identity);
    if (comparison == Comparison::kOtherFile) continue;
    if (comparison == Comparison::kSameFile) {
      found = std::move(entry);
      clash.kind = FormatFileClash::kSameFile;
      clash.format_file = found.c_str();
    } else {
      clash.kind = FormatFileClash::kCannotCompare;
    }
    return clash;
  }
  // Unlisted, a link that could not be followed could lead to any *.meta
  // entry, and so could a further hard link.
  if (!listed && (!followed || identity.links > 1)) clash.kind = FormatFileClash::kCannotCompare;
  return clash;
}
