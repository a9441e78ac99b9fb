#pragma once

#include <optional>
#include <string>

namespace tarnwick::ui {

// "v<short> (<build>)", or "v<short>" when the build is missing, empty or the same text; a
// missing short version shows as an em dash.
std::string versionLabel(const std::optional<std::string>& shortVersion,
                         const std::optional<std::string>& build);

// The running program's version and build identifier, worded as above.
std::string programVersionLabel();

} // namespace tarnwick::ui
