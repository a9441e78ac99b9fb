#pragma once

#include <optional>
#include <string>

namespace tarnwick::tray {

// What stands in the way of a graphical session, as one line for standard error, or none:
// neither DISPLAY nor WAYLAND_DISPLAY set (nor a Qt platform chosen), or, when
// `tryConnecting`, an X display that does not accept us. Checked before Qt starts, which
// would abort instead.
std::optional<std::string> displayProblem(bool tryConnecting);

// `tarnwick` without a command: the tray icon and its panel, one per user and display.
// `autostarted` when the login started it (`tarnwick --autostart`): it then waits for a tray
// host even where none is in sight. Returns the exit status.
int runTray(int argc, char** argv, bool autostarted = false);

} // namespace tarnwick::tray
