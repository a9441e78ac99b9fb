#pragma once

#include "base/AppId.hpp"

namespace tarnwick::tray {

// The application's id on the bus: the search providers' name, the notifications' desktop
// entry and icon. packaging/ spells the same id in its search and service files.
inline constexpr const char* kAppId = appId;
inline constexpr const char* kDesktopEntry = appId;
inline constexpr const char* kIconName = appId;

} // namespace tarnwick::tray
