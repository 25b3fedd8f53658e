#include "files/file_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

// A path naming a pipe, a folder or nothing is no document: reading it fails at once.
TEST(ReadFileBytes, RefusesWhatIsNoRegularFileWithoutBlocking) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zw_access_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string fifo = (dir / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string bytes = "old";
  EXPECT_FALSE(ReadFileBytes(fifo, bytes));  // opening the pipe for reading used to block
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(ReadFileBytes(dir.string(), bytes));
  EXPECT_FALSE(ReadFileBytes((dir / "missing").string(), bytes));
  std::filesystem::remove_all(dir);
}

}  // namespace
