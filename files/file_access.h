#pragma once
// Whole-file reading and safe replacing of files, and the folder of the running program.

#include <string>

// The content of a regular file; false when it cannot be opened or read (also for folders,
// devices and pipes, which a document path must not name).
bool ReadFileBytes(const std::string& path, std::string& bytes);

// Replaces the file's content with `bytes` so that a failure (no permission, disk full)
// leaves any existing file as it was: the bytes go to a new file in the same folder, which is
// flushed to the disk and then renamed over the target. A target that is a symbolic link is
// replaced where the link points. An existing file keeps its permissions. False on failure,
// with no temporary file left behind.
bool WriteFileReplacing(const std::string& path, const std::string& bytes);

// The folder that holds the running executable (from /proc/self/exe), without a trailing
// separator; "." when it cannot be found.
std::string ExecutableFolder();

// The file name of a path without its folder; a slash or a backslash ends a folder.
std::string FileNameOf(const std::string& path);
