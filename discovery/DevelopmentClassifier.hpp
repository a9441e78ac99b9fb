#pragma once

#include "discovery/ProcessInfoSource.hpp"

#include <cstdint>
#include <optional>
#include <string>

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
bool isUserProjectDirectory(const std::string& cwd);

} // namespace tarnwick
