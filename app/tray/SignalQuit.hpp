#pragma once

class QCoreApplication;

namespace tarnwick::tray {

// Makes SIGTERM, SIGINT and SIGHUP (a logout, Ctrl-C, a closed terminal) end `app`'s event
// loop instead of the process, so that what is still being written (a preference) is
// finished on the way out. The handlers only write to a pipe the loop watches. False when the
// pipe cannot be made; the signals then keep their default action.
bool quitOnTerminationSignals(QCoreApplication& app);

} // namespace tarnwick::tray
