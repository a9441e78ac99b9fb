#pragma once

#include <optional>
#include <string>
#include <string_view>

// Small files read in one go and replaced whole, so a reader never meets a half-written one.
namespace tarnwick::atomicfile {

// The whole of `path`, or nothing with `error` set to the errno of the failure.
std::optional<std::string> read(const std::string& path, int& error);

// Creates `directory` and its missing parents with `mode`; 0 or the errno of the failure.
int makeDirectories(const std::string& directory, unsigned mode = 0700);

// `path` with the links it names followed to the file they end at, which need not exist yet;
// `path` itself when it is no link, or when the links go round.
std::string linkTarget(const std::string& path);

// Writes `contents` to a temporary file beside `path` (`path` followed by ".tmp-" and six
// unique characters), flushes it to disk and renames it over `path`. Returns 0 or the errno
// of the step that failed; on failure `path` is untouched. A `path` that is a link (as dotfile
// managers make) stays one: the file it leads to is replaced, beside itself. A writer holds a lock
// on its temporary file until the rename, and after each successful write removes the temporary
// files of `path` that no writer holds any more: those of writers that were killed.
int write(const std::string& path, std::string_view contents, unsigned mode = 0600);

} // namespace tarnwick::atomicfile
