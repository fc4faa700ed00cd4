#include "image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "crc16.h"
#include "exit_codes.h"
#include "image_run_files.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

// Runs in an empty working directory, so that no input file is found.
class Image : public testing::Test {
 protected:
  void SetUp() override {
    std::memset(image_buffer, 0, 0x10000);
    std::memset(otp_buffer, 0, sizeof otp_buffer);
    ASSERT_NE(getcwd(old_dir_, sizeof old_dir_), nullptr);
    ASSERT_EQ(chdir(dir_.root().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(old_dir_), 0); }

  // An OTP image of the OTP header and content bytes, ready to be finished.
  void PrepareOtp(const Bytes& content) {
    settings_.placement_flags = 1;
    put_image_headers(settings_, run_);
    std::memcpy(run_.otp_cursor, content.data(), content.size());
    run_.otp_cursor += content.size();
    run_.otp_data_block_start = run_.otp_cursor;
    run_.image_data_block_start = run_.image_cursor;
  }

  std::string OtpSummary(int32_t otp_length) {
    run_.otp_length = otp_length;
    testing::internal::CaptureStdout();
    print_otp_summary(settings_, run_);
    return testing::internal::GetCapturedStdout();
  }

  char old_dir_[4096];
  ScratchDir dir_;
  Settings settings_;
  ImageRun run_;
};

TEST_F(Image, OtpCrcBehindTheContent) {
  PrepareOtp({0xAA, 0x55, 0x00, 0x00});
  finish_otp_image(settings_, run_);
  EXPECT_EQ(run_.otp_length, 8);
  EXPECT_EQ(Bytes(otp_buffer, otp_buffer + 8),
            (Bytes{0x00, 0x02, 0xAA, 0x55, 0x00, 0x00, 0xB3, 0x23}));
}

TEST_F(Image, OtpCrcThatReads55AAGivesWayToTheEscapeBlock) {
  // Two content bytes chosen so that the CRC from offset 2 comes out 0x55AA.
  Bytes content{0xAA, 0x55, 0x01, 0x00, 0x42, 0x00, 0x00};
  for (int tail = 0; tail < 0x10000; ++tail) {
    content[5] = static_cast<unsigned char>(tail >> 8);
    content[6] = static_cast<unsigned char>(tail);
    if (Crc16Bytes(0xFFFF, content.data(), content.size()) == 0x55AA) break;
  }
  ASSERT_EQ(Crc16Bytes(0xFFFF, content.data(), content.size()), 0x55AA);
  PrepareOtp(content);
  finish_otp_image(settings_, run_);
  const int n = 2 + static_cast<int>(content.size());
  EXPECT_EQ(run_.otp_length, n + 8);
  EXPECT_EQ(Bytes(otp_buffer + n, otp_buffer + n + 6), (Bytes{0xAA, 0x55, 0x00, 0x00, 0x35, 0x12}));
  const int second = Crc16Bytes(0xFFFF, otp_buffer + 2, static_cast<size_t>(n + 4));
  EXPECT_EQ(otp_buffer[n + 6], second >> 8);
  EXPECT_EQ(otp_buffer[n + 7], second & 0xFF);
}

TEST_F(Image, OtpWithoutPlacementFlagsIsItsContentAndFourBytes) {
  put_image_headers(settings_, run_);
  otp_buffer[0] = 0x12;  // a data block that sched.rom sent to the OTP image
  run_.otp_cursor += 1;
  finish_otp_image(settings_, run_);
  EXPECT_EQ(run_.otp_length, 5);
  EXPECT_EQ(Bytes(otp_buffer, otp_buffer + 6), (Bytes{0x12, 0, 0, 0, 0, 0}));
}

TEST_F(Image, OverflowSuffixFromTheKeyArea) {
  EXPECT_EQ(OtpSummary(2032), "otp size 2032, 0 data blocks \n");
  EXPECT_EQ(OtpSummary(2033), "otp size 2033, 0 data blocks , overflow\n");
  settings_.otp_size = 23;
  EXPECT_EQ(OtpSummary(8), "otp size 8, 0 data blocks , overflow\n");
  settings_.otp_size = 24;
  EXPECT_EQ(OtpSummary(8), "otp size 8, 0 data blocks \n");
}

TEST_F(Image, EepromSizeOfExactlyTheImageAddsNoFill) {
  put_image_headers(settings_, run_);  // 00 02, then the end marker: L = 8
  run_.image_data_block_start = run_.image_cursor;
  settings_.eeprom_size = 10;
  image_buffer[8] = 0x5A;  // would be covered by a fill
  finish_image(settings_, run_);
  EXPECT_EQ(run_.image_length, 8);
  const int crc = Crc16Bytes(0xFFFF, image_buffer + 2, 6);
  EXPECT_EQ(Bytes(image_buffer, image_buffer + 10),
            (Bytes{0x00, 0x02, 0x55, 0xAA, 0xAA, 0x55, 0x00, 0x00,
                   static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)}));
}

TEST_F(Image, EepromFillUpToTheSizeLessTheCrc) {
  put_image_headers(settings_, run_);
  run_.image_data_block_start = run_.image_cursor;
  settings_.eeprom_size = 12;
  finish_image(settings_, run_);
  EXPECT_EQ(run_.image_length, 10);
  EXPECT_EQ(Bytes(image_buffer + 8, image_buffer + 10), (Bytes{0xFF, 0xFF}));
  EXPECT_EQ(image_buffer[12], 0);
}

using ImageDeathTest = Image;

TEST_F(ImageDeathTest, EepromSmallerThanTheImageIsRefused) {
  put_image_headers(settings_, run_);
  run_.image_data_block_start = run_.image_cursor;
  settings_.eeprom_size = 9;
  EXPECT_EXIT(finish_image(settings_, run_), testing::ExitedWithCode(kExitFailure), "");
}

TEST_F(ImageDeathTest, KeyNeedsAnOtpSizeInsideTheOtpBuffer) {
  settings_.encryption_flag = true;
  for (int32_t otp_size : {15, 0, -1, 20481})
    EXPECT_EXIT(
        {
          settings_.otp_size = otp_size;
          store_otp_key(settings_, run_);
        },
        testing::ExitedWithCode(kExitFailure), "")
        << otp_size;
}

// The key takes the last 16 bytes below the otp size; content that reaches
// into them ends an encrypting run. With zero placement flags the OTP length
// counts four bytes behind the content that nothing writes.
TEST_F(ImageDeathTest, KeyIsNeverWrittenOverOtpContent) {
  struct Case {
    int32_t placement_flags;
    int32_t otp_length;
    bool refused;
  };
  const Case cases[] = {
      {1, 2048 - 16, false}, {1, 2048 - 15, true}, {0, 2048 - 12, false},
      {0, 2048 - 11, true},  {0, 4, false},
  };
  settings_.encryption_flag = true;
  settings_.otp_size = 2048;
  for (const Case& c : cases) {
    settings_.placement_flags = c.placement_flags;
    run_.otp_length = c.otp_length;
    if (c.refused) {
      EXPECT_EXIT(store_otp_key(settings_, run_), testing::ExitedWithCode(kExitFailure), "")
          << c.otp_length;
    } else {
      store_otp_key(settings_, run_);
    }
  }
}

TEST_F(ImageDeathTest, OtpContentBeyondTheBufferIsRefused) {
  settings_.placement_flags = 1;
  run_.otp_cursor = otp_buffer + kOtpBufferSize - 1;
  EXPECT_EXIT(finish_otp_image(settings_, run_), testing::ExitedWithCode(kExitFailure), "");
}

TEST_F(Image, ByteLinesWithCrLf) {
  const unsigned char bytes[] = {0x00, 0xAB, 0x7F};
  ASSERT_TRUE(write_byte_lines("out.dat", bytes, 3));
  commit_outputs();
  EXPECT_EQ(ReadBytes("out.dat"), "00\r\nab\r\n7f\r\n");
  EXPECT_FALSE(write_byte_lines("no/such/dir/out.dat", bytes, 3));
}

// A name that leads to a device is written in place, and a link to it
// stays what it was.
TEST_F(Image, ByteLinesThatCannotBeWrittenKeepTheLink) {
  ASSERT_EQ(symlink("/dev/full", "full.dat"), 0);
  const std::vector<unsigned char> bytes(100000, 0x5A);
  EXPECT_FALSE(write_byte_lines("full.dat", bytes.data(), 100000));
  EXPECT_TRUE(std::filesystem::is_symlink("full.dat"));
}

TEST_F(ImageDeathTest, OutputThatCannotBeWrittenLeavesTheEarlierOnes) {
  settings_.placement_flags = 1;
  put_image_headers(settings_, run_);
  run_.otp_length = 2;
  WriteFile("otp.dat", "earlier\r\n");
  std::filesystem::create_directory("eeprom.dat");
  EXPECT_EXIT(
      {
        start_run_files();
        write_otp_file(settings_, run_);
        write_image_file(settings_, run_);
      },
      testing::ExitedWithCode(kExitFailure), "");
  EXPECT_EQ(ReadBytes("otp.dat"), "earlier\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2);
}

// otp.dat of an encrypted run holds the key: only its owner may read it,
// whether the run creates it or finds one of an earlier run.
TEST_F(Image, EncryptedRunsOtpFileIsTheOwnersAlone) {
  const UmaskGuard mask(022);
  settings_.encryption_flag = true;
  run_.otp_length = 4;
  for (const bool earlier_file : {false, true}) {
    SCOPED_TRACE(earlier_file ? "earlier otp.dat" : "new otp.dat");
    std::remove("otp.dat");
    if (earlier_file) {
      WriteFile("otp.dat", "old content that is longer than the new one\n");
      ASSERT_EQ(chmod("otp.dat", 0644), 0);
    }
    otp_buffer[0] = 0x80;
    write_otp_file(settings_, run_);
    commit_outputs();
    EXPECT_EQ(ModeOf("otp.dat"), 0600u);
    const std::string text = ReadBytes("otp.dat");
    EXPECT_EQ(text.size(), 2048u * 4);
    EXPECT_EQ(text.substr(0, 8), "80\r\n00\r\n");
  }
  // A run without encryption leaves the mode of a new file to the file
  // creation mask, and a file it replaces keeps its mode.
  std::remove("otp.dat");
  settings_.encryption_flag = false;
  write_otp_file(settings_, run_);
  commit_outputs();
  EXPECT_EQ(ModeOf("otp.dat"), 0644u);
  ASSERT_EQ(chmod("otp.dat", 0640), 0);
  write_otp_file(settings_, run_);
  commit_outputs();
  EXPECT_EQ(ModeOf("otp.dat"), 0640u);
}

// The image's XIP offset block holds three bytes: 0xFFFFFF is the largest
// offset it takes. A prepared image cursor stands for some 16 MiB of blocks.
TEST_F(Image, XipOffsetOfTwentyFourBits) {
  settings_.image_kind = kFlashImage;
  put_image_headers(settings_, run_);
  run_.image_cursor = image_buffer + 0xFFFFFF - 20;  // XIP offset block, end marker, FF, header
  run_.image_data_block_start = run_.image_cursor;
  unsigned char* const xip_block = run_.image_cursor;
  testing::internal::CaptureStdout();
  finish_image(settings_, run_);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "xip offset ffffff, ");
  EXPECT_EQ(Bytes(xip_block + 6, xip_block + 9), (Bytes{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(run_.image_length, 0xFFFFFF);  // the empty out.rom block ends the image
}

TEST_F(ImageDeathTest, XipOffsetBeyondTwentyFourBitsIsRefused) {
  const struct {
    int bank_mode;
    ImageKind image_kind;
    const char* console;
  } cases[] = {
      {0, kFlashImage, "^xip offset 1000000 does not fit 24 bits\n$"},
      // Zcode banks (one of 64 words) count, and the zcode.rom they wrote goes.
      {1, kEepromImage, "^max=0\nxip offset 1000000 does not fit 24 bits\n$"},
  };
  WriteFile("program.lis", "10001 aaaaaaaa nop\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.console);
    settings_.bank_mode = c.bank_mode;
    settings_.image_kind = c.image_kind;
    put_image_headers(settings_, run_);
    const int64_t banks = c.bank_mode == 0 ? 0 : 64 * 4;
    run_.image_cursor = image_buffer + 0x1000000 - 20 - banks;
    run_.image_data_block_start = run_.image_cursor;
    run_.otp_length = 4;
    EXPECT_EXIT(
        {
          write_otp_file(settings_, run_);
          std::fflush(stdout);
          dup2(STDERR_FILENO, STDOUT_FILENO);
          finish_image(settings_, run_);
        },
        testing::ExitedWithCode(kExitFailure), c.console);
    EXPECT_FALSE(std::filesystem::exists("otp.dat"));
    EXPECT_FALSE(std::filesystem::exists("zcode.rom"));
  }
}

TEST_F(ImageDeathTest, WorkingDirectoryThatIsGoneIsRefused) {
  run_.otp_length = 4;
  EXPECT_EXIT(
      {
        std::filesystem::create_directory("gone");
        if (chdir("gone") != 0 || rmdir("../gone") != 0) std::abort();
        std::fflush(stdout);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        write_otp_file(settings_, run_);
      },
      testing::ExitedWithCode(kExitFailure), "^cannot write file otp\\.dat\n$");
}

}  // namespace
