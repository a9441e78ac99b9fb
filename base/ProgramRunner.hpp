#pragma once

#include <optional>
#include <string>
#include <vector>

// The one way Tarnwick starts other programs: directly, never through a shell, with the
// arguments as separate items and standard error on the null device.
namespace tarnwick::program {

// Runs `path` with `arguments`, reads its standard output to the end, then waits for it.
// Nothing when it cannot be started; the exit status is not looked at.
std::optional<std::string> capture(const std::string& path,
                                   const std::vector<std::string>& arguments);

// Runs `path` and waits for it; standard output is inherited. Returns the exit status, or
// nothing when it cannot be started.
std::optional<int> run(const std::string& path, const std::vector<std::string>& arguments);

// Starts `path` detached in `directory` (when given) with standard input, output and error
// on the null device, and does not wait. Returns the pid, or nothing.
std::optional<int> startDetached(const std::string& path, const std::vector<std::string>& arguments,
                                 const std::optional<std::string>& directory = std::nullopt);

// The first executable named `name` in the folders of $PATH, empty entries skipped (or `name`
// itself when it holds a slash).
std::optional<std::string> findOnPath(const std::string& name);

} // namespace tarnwick::program
