#pragma once
// Whole-file reading and safe replacing of files, and the folder of the running program.

#include <cstddef>
#include <string>

// How a read ended.
enum class TReadOutcome { read, failed, tooLarge };

// The content of a regular file of at most `limit` bytes. On failure `failure` is the detail
// line for the user: the path, ": " and the operating system's reason ("No such file or
// directory", "Is a directory", "Permission denied"); folders, devices and pipes, which a
// document path must not name, fail without blocking. A larger file gives tooLarge and is not
// read.
TReadOutcome ReadFileBytes(const std::string& path, std::string& bytes, std::size_t limit,
                           std::string& failure);
// The same without a limit and without the reason; false when the file was not read.
bool ReadFileBytes(const std::string& path, std::string& bytes);

// Replaces the file's content with `bytes` so that a failure (no permission, disk full)
// leaves any existing file as it was: the bytes go to a new file in the same folder, which is
// flushed to the disk and then renamed over the target. A symbolic link is followed to the
// file it names, which is created when it does not exist yet (a missing folder on the way is
// a failure). An existing file keeps its permissions; one without write permission is left
// alone ("the file is write-protected"), as desktop programs do, although the rename could
// replace it. False on failure, with `failure` the detail line as for reading and no
// temporary file left behind.
bool WriteFileReplacing(const std::string& path, const std::string& bytes, std::string& failure);
// The same, telling a file that could not be created (refused before any byte was written:
// a folder, a protected or missing path, no new file possible beside it) from one whose
// bytes could not be written (disk full, size limit, the rename).
enum class TWriteOutcome { written, cannotCreate, cannotWrite };
TWriteOutcome ReplaceFile(const std::string& path, const std::string& bytes, std::string& failure);
bool WriteFileReplacing(const std::string& path, const std::string& bytes);

// WriteFileReplacing, raising TZWError(failureText + "\n" + the detail line) on failure.
void ReplaceFileOrRaise(const std::string& path, const std::string& bytes,
                        const std::string& failureText);

// The folder that holds the running executable (from /proc/self/exe), without a trailing
// separator; "." when it cannot be found.
std::string ExecutableFolder();

// The file name of a path without its folder; a slash or a backslash ends a folder.
std::string FileNameOf(const std::string& path);
