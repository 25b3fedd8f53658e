#include "files/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "numerics/errors.h"

namespace {

class TDescriptor {
 public:
  explicit TDescriptor(int fd) : fd(fd) {}
  ~TDescriptor() { Close(); }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int Get() const { return fd; }
  bool Close() {
    if (fd < 0) return true;
    const bool ok = ::close(fd) == 0;
    fd = -1;
    return ok;
  }

 private:
  int fd;
};

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A name for the temporary file beside the target that no other writer picks.
std::string TemporaryName(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  static std::mt19937 random{std::random_device{}()};
  return (target.parent_path() /
          ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + "-" + std::to_string(random() % 1000000)))
      .string();
}

// As many links as Linux follows in one path before it reports a loop.
constexpr int maxLinkHops = 40;

// The detail line of a failure: the path and the reason.
std::string Failure(const std::string& path, const std::string& reason) {
  return path + ": " + reason;
}
std::string SystemFailure(const std::string& path, int error) {
  return Failure(path, std::strerror(error));
}

// The file that `path` names once the symbolic links at its end are followed; it need not
// exist. False with the error number for a loop (more links than the system follows) or a
// path that cannot be examined.
bool FinalTarget(const std::string& path, std::string& target, int& error) {
  namespace fs = std::filesystem;
  std::string current = path;
  for (int hops = 0; hops <= maxLinkHops; ++hops) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) {
      // A file that does not exist yet is created; a missing folder fails when it is.
      if (errno != ENOENT) {
        error = errno;
        return false;
      }
      target = current;
      return true;
    }
    if (!S_ISLNK(info.st_mode)) {
      target = current;
      return true;
    }
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(current.c_str(), buffer, sizeof buffer - 1);
    if (n < 0) {
      error = errno;
      return false;
    }
    const fs::path link(std::string(buffer, static_cast<std::size_t>(n)));
    current = link.is_absolute() ? link.string() : (fs::path(current).parent_path() / link).string();
  }
  error = ELOOP;
  return false;
}

}  // namespace

TReadOutcome ReadFileBytes(const std::string& path, std::string& bytes, std::size_t limit,
                           std::string& failure) {
  bytes.clear();
  TDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.Get() < 0) {
    failure = SystemFailure(path, errno);
    return TReadOutcome::failed;
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) {
    failure = SystemFailure(path, errno);
    return TReadOutcome::failed;
  }
  if (S_ISDIR(info.st_mode)) {
    failure = SystemFailure(path, EISDIR);
    return TReadOutcome::failed;
  }
  if (!S_ISREG(info.st_mode)) {
    failure = Failure(path, "not a regular file");
    return TReadOutcome::failed;
  }
  if (static_cast<uintmax_t>(info.st_size) > limit) return TReadOutcome::tooLarge;
  // Read to the end rather than to the size found: the size only sizes the buffer.
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      failure = SystemFailure(path, errno);
      bytes.clear();
      return TReadOutcome::failed;
    }
    if (n == 0) break;
    if (static_cast<std::size_t>(n) > limit - bytes.size()) {  // it grew while being read
      bytes.clear();
      return TReadOutcome::tooLarge;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return TReadOutcome::read;
}

bool ReadFileBytes(const std::string& path, std::string& bytes) {
  std::string failure;
  return ReadFileBytes(path, bytes, SIZE_MAX, failure) == TReadOutcome::read;
}

TWriteOutcome ReplaceFile(const std::string& path, const std::string& bytes, std::string& failure) {
  namespace fs = std::filesystem;
  std::string resolved;
  int error = 0;
  if (!FinalTarget(path, resolved, error)) {
    failure = SystemFailure(path, error);
    return TWriteOutcome::cannotCreate;
  }
  fs::path target(resolved);
  if (resolved.empty()) {
    failure = SystemFailure(path, ENOENT);
    return TWriteOutcome::cannotCreate;
  }
  if (target.filename().empty()) {
    failure = SystemFailure(path, EISDIR);
    return TWriteOutcome::cannotCreate;
  }
  if (target.parent_path().empty()) target = fs::path(".") / target;
  // Failures name the file that was refused: the target of a link rather than the link.
  const std::string& shown = resolved;

  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists) {
    if (S_ISDIR(existing.st_mode)) {
      failure = SystemFailure(shown, EISDIR);
      return TWriteOutcome::cannotCreate;
    }
    if (!S_ISREG(existing.st_mode)) {
      failure = Failure(shown, "not a regular file");
      return TWriteOutcome::cannotCreate;
    }
    // No write bit at all protects the file also from a user whom the system would let
    // write (the superuser).
    const bool noWriteBit = (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    if (noWriteBit || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      if (noWriteBit || errno == EACCES || errno == EPERM)
        failure = Failure(shown, "the file is write-protected");
      else
        failure = SystemFailure(shown, errno);
      return TWriteOutcome::cannotCreate;
    }
  }

  std::string temporary;
  int raw = -1;
  for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
    temporary = TemporaryName(target);
    raw = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (raw < 0 && errno != EEXIST) {
      failure = SystemFailure(shown, errno);
      return TWriteOutcome::cannotCreate;
    }
  }
  if (raw < 0) {
    failure = SystemFailure(shown, EEXIST);
    return TWriteOutcome::cannotCreate;
  }
  TDescriptor fd(raw);

  bool ok = WriteAll(fd.Get(), bytes) && ::fsync(fd.Get()) == 0;
  if (ok && exists) ok = ::fchmod(fd.Get(), existing.st_mode & 07777) == 0;
  if (!ok) error = errno;
  if (!fd.Close() && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    failure = SystemFailure(shown, error);
    return TWriteOutcome::cannotWrite;
  }
  // Make the rename itself durable; a folder that cannot be synced does not undo the save.
  TDescriptor folder(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() >= 0) ::fsync(folder.Get());
  return TWriteOutcome::written;
}

bool WriteFileReplacing(const std::string& path, const std::string& bytes, std::string& failure) {
  return ReplaceFile(path, bytes, failure) == TWriteOutcome::written;
}

bool WriteFileReplacing(const std::string& path, const std::string& bytes) {
  std::string failure;
  return WriteFileReplacing(path, bytes, failure);
}

void ReplaceFileOrRaise(const std::string& path, const std::string& bytes,
                        const std::string& failureText) {
  std::string failure;
  if (!WriteFileReplacing(path, bytes, failure)) RaiseError(failureText + "\n" + failure);
}

std::string ExecutableFolder() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  const std::filesystem::path exe(std::string(buffer, static_cast<std::size_t>(n)));
  const std::string folder = exe.parent_path().string();
  return folder.empty() ? "." : folder;
}

std::string FileNameOf(const std::string& path) {
  // Either separator, as the window title takes it: names of Windows paths stay readable.
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
