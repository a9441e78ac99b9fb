#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The one way Tarnwick reads a file to its end: marker files, /proc files (whose sizes read
// as 0) and the like. Opening never blocks and never makes a terminal the controlling one.
// Nothing when a file cannot be opened or read.
namespace tarnwick {

// The whole of the regular file `name` below the folder `directoryFd` (AT_FDCWD for a path
// relative to the working folder, or an absolute one). Nothing for anything but a regular
// file, and nothing when it holds more than `maxBytes`, even when it grows while being read.
// `error`, when given, receives the errno of a failure (EFBIG past the cap, EINVAL for what
// is not a regular file).
std::optional<std::string> readFileAt(int directoryFd, const char* name, size_t maxBytes,
                                      int* error = nullptr);
std::optional<std::string> readFile(const std::string& path, size_t maxBytes, int* error = nullptr);

// Up to `buffer.size()` bytes of `name` below `directoryFd`, into the caller's buffer, so
// that repeated reads of small files (stat, comm) allocate nothing. `complete`, when given,
// tells whether that was the whole file.
std::optional<std::string_view> readFileAt(int directoryFd, const char* name,
                                           std::span<char> buffer, bool* complete = nullptr);

// The same for a file kept open: reads it again from its start (pread), so a changed value,
// such as a renamed process's comm, shows. Fails once a /proc file's process is gone.
std::optional<std::string_view> rereadFile(int fd, std::span<char> buffer,
                                           bool* complete = nullptr);

} // namespace tarnwick
