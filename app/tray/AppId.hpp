#pragma once

namespace tarnwick::tray {

// The application's id on the desktop: its D-Bus name, the notifications' desktop entry, the
// search providers' bus name. packaging/ spells the same id in its service files.
inline constexpr char kAppId[] = "dev.tarnwick.Tarnwick";
// The desktop entry the id stands for, and the icon's name in the theme.
inline constexpr char kDesktopEntry[] = "tarnwick";
inline constexpr char kIconName[] = "tarnwick";

} // namespace tarnwick::tray
