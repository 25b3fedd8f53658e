/*
 * Exercises the binary read and write helpers on real files in a per-test temporary directory,
 * checking results, error texts, the running position and the handle's state. Each call takes a
 * handle and a position that it advances; reads also take the file size as their bound. A failing
 * call raises one of three messages, which Raised hands back as text, and leaves the handle
 * invalid, so a test that goes on after a failure has to open the file again.
 */
#include "numerics/binaryfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include "numerics/errors.h"
#include "support/raises.h"

namespace fs = std::filesystem;

namespace {

// The message tells the kinds of failure apart: this one means the data ends too early or a length
// is impossible, the other two mean the handle could not be read or written.
const std::string incorrectFile = "Incorrect file.";
const std::string cannotRead = "Error: Can't read from file";
const std::string cannotWrite = "Error: Can't write to file";

class BinaryFile : public ::testing::Test {
 protected:
  // The process id and test name keep tests running at the same time out of each other's files.
  // Removing the directory first clears leftovers of an earlier run that had the same id and did
  // not reach TearDown.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("zw_binaryfile_" + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  // The stream is a temporary, so it is flushed and closed at the end of its statement and the
  // bytes are on disk before a caller opens the returned path.
  std::string WriteRaw(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }

  fs::path dir;
};

// The graph file's kind of record: an int32 count, that many doubles, a name with its NUL.
std::string Record() {
  std::string bytes;
  const int32_t count = 2;
  const double values[2] = {1.5, -0.0};
  bytes.append(reinterpret_cast<const char*>(&count), sizeof count);
  bytes.append(reinterpret_cast<const char*>(values), sizeof values);
  // Length 5 takes in the terminating NUL, which makes the record 4 + 16 + 5 = 25 bytes.
  bytes.append("name", 5);
  return bytes;
}

// The count read first sets the length of the second read, while values has room for two doubles
// only, so the input must be a Record() or a prefix of one. The count is widened before
// multiplying so that the product is formed in 64 bits.
void ReadRecord(TFileHandle& file, int64_t fileSize, int64_t& position) {
  int32_t count = 0;
  ReadBlock(file, &count, sizeof count, fileSize, position);
  double values[2];
  ReadBlock(file, values, int64_t{count} * 8, fileSize, position);
  std::string name;
  ReadCString(file, name, fileSize, position);
}

}  // namespace

TEST_F(BinaryFile, RoundTripCountsBytes) {
  const std::string path = Path("roundtrip.bin");
  {
    // The inner scope ends the writing handle's life before the file is opened again for reading.
    TFileHandle file = TFileHandle::Create(path);
    ASSERT_TRUE(file.Valid());
    int64_t position = 0;
    const int32_t n = -42;
    const double x = 6.02214076e23;
    WriteBlock(file, &n, sizeof n, position);
    WriteBlock(file, &x, sizeof x, position);
    // A write of zero bytes is accepted and leaves the position alone, so it adds no term to the
    // sum below.
    WriteBlock(file, &x, 0, position);
    WriteCString(file, "abc", position, true);
    WriteCString(file, "", position, true);
    WriteCString(file, "tail", position, false);
    EXPECT_EQ(position, 4 + 8 + 4 + 1 + 4);
  }
  TFileHandle file = TFileHandle::OpenRead(path);
  ASSERT_TRUE(file.Valid());
  const int64_t size = file.Size();
  ASSERT_EQ(size, 21);
  int64_t position = 0;
  int32_t n = 0;
  double x = 0;
  std::string text = "old";
  ReadBlock(file, &n, sizeof n, size, position);
  ReadBlock(file, &x, sizeof x, size, position);
  EXPECT_EQ(n, -42);
  EXPECT_EQ(x, 6.02214076e23);
  ReadCString(file, text, size, position);
  EXPECT_EQ(text, "abc");
  ReadCString(file, text, size, position);
  EXPECT_EQ(text, "");
  EXPECT_EQ(position, 17);
  // The last string has no NUL: the end of the file comes after its last byte.
  EXPECT_EQ(Raised([&] { ReadCString(file, text, size, position); }), incorrectFile);
  // An unterminated string still moves the position over the bytes it consumed, here from 17 to
  // 21, whereas a refused ReadBlock leaves it where it was.
  EXPECT_EQ(position, size);
  EXPECT_FALSE(file.Valid());
}

TEST_F(BinaryFile, EmptyFile) {
  const std::string path = WriteRaw("empty.bin", "");
  TFileHandle file = TFileHandle::OpenRead(path);
  ASSERT_EQ(file.Size(), 0);
  int64_t position = 0;
  char byte = 'x';
  ReadBlock(file, &byte, 0, 0, position);  // nothing to read is not an error
  EXPECT_EQ(position, 0);
  EXPECT_TRUE(file.Valid());
  EXPECT_EQ(Raised([&] { ReadBlock(file, &byte, 1, 0, position); }), incorrectFile);
  EXPECT_FALSE(file.Valid());
  EXPECT_EQ(byte, 'x');

  file = TFileHandle::OpenRead(path);
  std::string text;
  EXPECT_EQ(Raised([&] { ReadCString(file, text, 0, position); }), incorrectFile);
  EXPECT_FALSE(file.Valid());
  EXPECT_EQ(position, 0);
}

// A record cut at every byte is refused with "Incorrect file." and nothing is read past the end.
TEST_F(BinaryFile, TruncatedAtEveryByte) {
  const std::string whole = Record();
  {
    TFileHandle file = TFileHandle::OpenRead(WriteRaw("whole.bin", whole));
    int64_t position = 0;
    ReadRecord(file, file.Size(), position);
    EXPECT_EQ(position, static_cast<int64_t>(whole.size()));
  }
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE("length " + std::to_string(length));
    TFileHandle file = TFileHandle::OpenRead(WriteRaw("cut.bin", whole.substr(0, length)));
    const int64_t size = file.Size();
    ASSERT_EQ(size, static_cast<int64_t>(length));
    int64_t position = 0;
    EXPECT_EQ(Raised([&] { ReadRecord(file, size, position); }), incorrectFile);
    // Where the position stops depends on the field that was cut. With 10 bytes the count is read
    // and the doubles are refused at 4; with 22 bytes the string runs on to 22.
    EXPECT_LE(position, size);
    EXPECT_FALSE(file.Valid());
  }
}

// Counts and positions taken from a garbage file must not overflow the bound check.
TEST_F(BinaryFile, GarbageCountsAreRefusedBeforeReading) {
  const std::string path = WriteRaw("garbage.bin", std::string(64, '\xAB'));
  constexpr int64_t maxi = std::numeric_limits<int64_t>::max();
  // Each row breaks the bound in one way: negative count, position or size, a sum of position and
  // count beyond the int64 range, one byte too many (65 of 64), or a start at the very end.
  struct Case {
    int64_t count, fileSize, position;
  } cases[] = {
      {-1, 64, 0},
      {int64_t{INT32_MIN}, 64, 0},
      {int64_t{INT32_MAX}, 64, 0},
      {maxi, 64, 1},
      {10, 64, maxi - 5},
      {1, 64, -1},
      {1, -1, 0},
      {65, 64, 0},
      {1, 64, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " " + std::to_string(c.fileSize) + " " +
                 std::to_string(c.position));
    TFileHandle file = TFileHandle::OpenRead(path);
    // The buffer is smaller than several of the counts, so the refusal must come before any byte
    // is copied; the unchanged letters confirm it.
    char sentinel[8];
    std::memset(sentinel, 'z', sizeof sentinel);
    int64_t position = c.position;
    EXPECT_EQ(Raised([&] { ReadBlock(file, sentinel, c.count, c.fileSize, position); }),
              incorrectFile);
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(std::string(sentinel, 8), "zzzzzzzz");
    EXPECT_FALSE(file.Valid());
  }
  // A count of garbage read from the file itself.
  TFileHandle file = TFileHandle::OpenRead(path);
  int64_t position = 0;
  int32_t count = 0;
  ReadBlock(file, &count, sizeof count, 64, position);
  // Every byte is 0xAB, so the sign bit is set and the count is negative in either byte order.
  ASSERT_LT(count, 0);
  char buffer[64];
  EXPECT_EQ(Raised([&] { ReadBlock(file, buffer, count, 64, position); }), incorrectFile);
  EXPECT_EQ(position, 4);
}

// A file that gets shorter than the size the caller was given.
TEST_F(BinaryFile, FileEndingBeforeItsGivenSize) {
  TFileHandle file = TFileHandle::OpenRead(WriteRaw("short.bin", "abc"));
  int64_t position = 0;
  char buffer[8];
  // 8 bytes fit within the stated 100, so the bound check passes and the shortage shows only while
  // reading. It is still reported as an incorrect file, not as a read error.
  EXPECT_EQ(Raised([&] { ReadBlock(file, buffer, 8, 100, position); }), incorrectFile);
  EXPECT_FALSE(file.Valid());
  file = TFileHandle::OpenRead(Path("short.bin"));
  std::string text;
  position = 0;
  EXPECT_EQ(Raised([&] { ReadCString(file, text, 100, position); }), incorrectFile);
  EXPECT_EQ(position, 3);
}

TEST_F(BinaryFile, FailedReadsAndWritesCloseTheFile) {
  const std::string path = WriteRaw("data.bin", "0123456789");
  int64_t position = 0;
  char buffer[4];
  std::string text;

  TFileHandle closed = TFileHandle::OpenRead(path);
  closed.Close();
  EXPECT_EQ(Raised([&] { ReadBlock(closed, buffer, 4, 10, position); }), cannotRead);
  EXPECT_EQ(Raised([&] { ReadCString(closed, text, 10, position); }), cannotRead);
  EXPECT_EQ(position, 0);

  // A directory can be opened for reading but not read, which gives a genuine read failure. The
  // stated size of 4096 keeps the bound check from refusing the call first.
  TFileHandle directory = TFileHandle::OpenRead(dir.string());
  ASSERT_TRUE(directory.Valid());
  EXPECT_EQ(Raised([&] { ReadBlock(directory, buffer, 4, 4096, position); }), cannotRead);
  EXPECT_FALSE(directory.Valid());

  TFileHandle readOnly = TFileHandle::OpenRead(path);
  // The error has to surface in the write call itself, not at a later close, and the position must
  // not count bytes that were never written.
  EXPECT_EQ(Raised([&] { WriteBlock(readOnly, "abcd", 4, position); }), cannotWrite);
  EXPECT_FALSE(readOnly.Valid());
  readOnly = TFileHandle::OpenRead(path);
  EXPECT_EQ(Raised([&] { WriteCString(readOnly, "abcd", position, true); }), cannotWrite);
  EXPECT_FALSE(readOnly.Valid());
  EXPECT_EQ(position, 0);

  TFileHandle out = TFileHandle::Create(Path("out.bin"));
  // The file is writable here, so the negative length alone causes the error.
  EXPECT_EQ(Raised([&] { WriteBlock(out, "abcd", -1, position); }), cannotWrite);
  EXPECT_FALSE(out.Valid());
}

TEST_F(BinaryFile, Handles) {
  EXPECT_FALSE(TFileHandle().Valid());
  // -1 sets a handle without a file apart from an empty file, whose size is 0.
  EXPECT_EQ(TFileHandle().Size(), -1);
  EXPECT_FALSE(TFileHandle::OpenRead(Path("missing.bin")).Valid());
  // Create makes the file but not the folders leading to it.
  EXPECT_FALSE(TFileHandle::Create(Path("no/such/folder.bin")).Valid());

  const std::string path = WriteRaw("old.bin", "previous content");
  TFileHandle created = TFileHandle::Create(path);
  ASSERT_TRUE(created.Valid());
  EXPECT_EQ(created.Size(), 0);  // an existing file is emptied
  TFileHandle moved = std::move(created);
  EXPECT_FALSE(created.Valid());  // a moved-from handle is invalid
  EXPECT_TRUE(moved.Valid());
  moved.Close();
  EXPECT_FALSE(moved.Valid());
}
