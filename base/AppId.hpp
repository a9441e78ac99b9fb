#pragma once

namespace tarnwick {

// The application's id on the desktop: the name of its desktop entry (plus ".desktop"), its
// AppStream id, its Wayland app id and X11 class, and what the desktop portal knows it by.
// The program's name and its preferences folder stay "tarnwick".
inline constexpr const char* appId = "org.tarnwick.Tarnwick";

// The argument the autostart entry starts the tray with, so that it waits for the panel.
inline constexpr const char* autostartArgument = "--autostart";

} // namespace tarnwick
