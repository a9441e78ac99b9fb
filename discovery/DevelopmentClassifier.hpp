#pragma once

#include "discovery/ProcessInfoSource.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Decides whether a listening process is a development server.
namespace tarnwick {

bool classifyDevelopmentProcess(const ProcessInfoSource& info, int32_t pid,
                                const std::string& command, const std::optional<std::string>& cwd);
// The same decision with the executable's path at hand. The Google Drive test comes first
// and needs no path: a caller that reads the path itself asks isGoogleDriveProcess first.
bool classifyDevelopmentProcess(const std::string& command, const std::optional<std::string>& cwd,
                                const std::optional<std::string>& path);

std::optional<std::string> processPath(const ProcessInfoSource& info, int32_t pid);
bool isGoogleDriveProcess(const std::string& command);
bool isRaycastExtensionDirectory(const std::optional<std::string>& cwd);
bool isExcludedApp(const std::string& command, const std::optional<std::string>& cwd,
                   const std::optional<std::string>& path);
bool isDevCommand(const std::string& command);
// `name` occurs in `text` with neither neighbour a letter or a number: how the development tools
// and the watchers are found in a command.
bool containsWord(std::u32string_view text, std::u32string_view name);
bool isUserProjectDirectory(const std::string& cwd);

} // namespace tarnwick
