#pragma once
// Reading and writing blocks and NUL-terminated strings of a binary file while counting the
// bytes, for the graph file and the scan export. Every failure closes the file first and
// raises TZWError with "Incorrect file.", "Error: Can't read from file" or
// "Error: Can't write to file"; the handle is invalid afterwards.

#include <cstdint>
#include <string>

// An open POSIX file descriptor; closed by Close() or the destructor. A closed handle is
// invalid and every read or write through it fails.
class TFileHandle {
 public:
  TFileHandle() = default;
  // An invalid handle when the file cannot be opened or created.
  static TFileHandle OpenRead(const std::string& path);
  // Creates the file for writing, or empties it when it exists.
  static TFileHandle Create(const std::string& path);

  ~TFileHandle() { Close(); }
  TFileHandle(TFileHandle&& other) noexcept : fd(other.fd) { other.fd = -1; }
  TFileHandle& operator=(TFileHandle&& other) noexcept;
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;

  bool Valid() const { return fd >= 0; }
  // Size in bytes, -1 for an invalid handle.
  int64_t Size() const;
  void Close();
  int Descriptor() const { return fd; }

 private:
  explicit TFileHandle(int descriptor) : fd(descriptor) {}
  int fd = -1;
};

// Reads `count` bytes into buffer and advances position by them. A count that does not fit
// between position and fileSize (the caller's size of the file), or a negative one, raises
// "Incorrect file." before anything is read.
void ReadBlock(TFileHandle& handle, void* buffer, int64_t count, int64_t fileSize,
               int64_t& position);
// Writes `count` bytes and advances position by them.
void WriteBlock(TFileHandle& handle, const void* buffer, int64_t count, int64_t& position);
// Reads bytes up to and including a NUL into text (the NUL is not stored); the end of the
// file before a NUL raises "Incorrect file.".
void ReadCString(TFileHandle& handle, std::string& text, int64_t fileSize, int64_t& position);
// Writes the bytes of text, and one NUL after them when withNul, in one write.
void WriteCString(TFileHandle& handle, const std::string& text, int64_t& position, bool withNul);
