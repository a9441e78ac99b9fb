#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// Tarnwick is a few programs that start each other: the command line in bin/, the tray (which
// loads the GUI libraries) in libexec/tarnwick/, and in a build folder all side by side.

// The program `name` installed with the program at `self`: in the same folder, else in the
// package's libexec/tarnwick/ from bin/, or bin/ from there; nothing when none is executable.
std::optional<std::string> companionProgram(std::string_view self, std::string_view name);

// The path of this process's own executable.
std::optional<std::string> ownProgram();

constexpr std::string_view kCommandLineProgram = "tarnwick";
constexpr std::string_view kTrayProgram = "tarnwick-tray";

} // namespace tarnwick
