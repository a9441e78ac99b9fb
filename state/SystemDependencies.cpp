/*
 * Fills the view model's dependencies with the Linux implementations, sharing one process info
 * object between the lookups, the terminal detection and the signaller.
 */
#include "state/SystemDependencies.hpp"

#include "discovery/linux/LinuxProcessInfo.hpp"
#include "discovery/linux/NativeSocketSource.hpp"
#include "probe/LocalServerProbe.hpp"
#include "state/linux/PidfdSignaller.hpp"
#include "state/linux/XdgAutostartLoginItem.hpp"
#include "state/linux/XdgUrlOpener.hpp"
#include "terminal/TerminalActivation.hpp"
#include "terminal/TerminalDetection.hpp"

namespace tarnwick {

TarnwickViewModel::Dependencies systemDependencies() {
    auto info = std::make_shared<LinuxProcessInfo>();
    TarnwickViewModel::Dependencies d;
    d.sockets = std::make_shared<NativeSocketSource>();
    d.info = info;
    // The lambda holds its own shared pointer, so the process info lives as long as the lookup
    // does, even if the struct it was put in is gone.
    d.workingDirectory = [info](int32_t pid) { return info->workingDirectory(pid); };
    d.detectTerminal = [info](int32_t pid) { return detectTerminal(*info, pid); };
    d.preferencesPath = Preferences::defaultPath();
    d.loginItem = std::make_shared<XdgAutostartLoginItem>();
    // Passed on directly, so the action runs on the thread that calls it.
    d.focusTerminal = focusTerminal;
    d.schemeProbe = LocalServerProbe::scheme;
    d.urlOpener = std::make_shared<XdgUrlOpener>();
    d.signaller = std::make_shared<PidfdSignaller>(*info);
    return d;
}

} // namespace tarnwick
