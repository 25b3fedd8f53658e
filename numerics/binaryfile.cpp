#include "numerics/binaryfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "numerics/errors.h"

namespace {

const char* const incorrectFile = "Incorrect file.";
const char* const cannotRead = "Error: Can't read from file";
const char* const cannotWrite = "Error: Can't write to file";

[[noreturn]] void CloseAndRaise(TFileHandle& handle, const char* text) {
  handle.Close();
  RaiseError(text);
}

// Reads exactly count bytes unless the file ends first; -1 on an error, else the bytes read.
int64_t ReadFully(int fd, char* buffer, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(fd, buffer + done, static_cast<size_t>(count - done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

bool WriteFully(int fd, const char* buffer, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    const ssize_t put = ::write(fd, buffer + done, static_cast<size_t>(count - done));
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (put == 0) return false;
    done += put;
  }
  return true;
}

// Whether count bytes from position lie inside a file of fileSize bytes; every operand is
// checked before the subtraction, so no count or position read from a file can overflow it.
bool Fits(int64_t count, int64_t fileSize, int64_t position) {
  return count >= 0 && position >= 0 && fileSize >= 0 && position <= fileSize &&
         count <= fileSize - position;
}

}  // namespace

TFileHandle TFileHandle::OpenRead(const std::string& path) {
  int fd;
  do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return TFileHandle(fd);
}

TFileHandle TFileHandle::Create(const std::string& path) {
  int fd;
  do fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  while (fd < 0 && errno == EINTR);
  return TFileHandle(fd);
}

TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept {
  if (this != &other) {
    Close();
    fd = other.fd;
    other.fd = -1;
  }
  return *this;
}

int64_t TFileHandle::Size() const {
  struct stat info;
  if (fd < 0 || ::fstat(fd, &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

void TFileHandle::Close() {
  if (fd >= 0) ::close(fd);  // nothing useful to do when close itself fails
  fd = -1;
}

void ReadBlock(TFileHandle& handle, void* buffer, int64_t count, int64_t fileSize,
               int64_t& position) {
  if (!Fits(count, fileSize, position)) CloseAndRaise(handle, incorrectFile);
  const int64_t got = ReadFully(handle.Descriptor(), static_cast<char*>(buffer), count);
  if (got < 0) CloseAndRaise(handle, cannotRead);
  // The file ended before the size the caller was given: it is too short for its content.
  if (got < count) CloseAndRaise(handle, incorrectFile);
  position += got;
}

void WriteBlock(TFileHandle& handle, const void* buffer, int64_t count, int64_t& position) {
  if (count < 0 || !WriteFully(handle.Descriptor(), static_cast<const char*>(buffer), count))
    CloseAndRaise(handle, cannotWrite);
  position += count;
}

void ReadCString(TFileHandle& handle, std::string& text, int64_t fileSize, int64_t& position) {
  text.clear();
  for (;;) {
    if (!Fits(1, fileSize, position)) CloseAndRaise(handle, incorrectFile);
    char byte;
    const int64_t got = ReadFully(handle.Descriptor(), &byte, 1);
    if (got < 0) CloseAndRaise(handle, cannotRead);
    if (got == 0) CloseAndRaise(handle, incorrectFile);
    ++position;
    if (byte == '\0') return;
    text += byte;
  }
}

void WriteCString(TFileHandle& handle, const std::string& text, int64_t& position, bool withNul) {
  // c_str() holds the NUL after the characters, so one write covers both.
  const int64_t count = static_cast<int64_t>(text.size()) + (withNul ? 1 : 0);
  if (!WriteFully(handle.Descriptor(), text.c_str(), count)) CloseAndRaise(handle, cannotWrite);
  position += count;
}
