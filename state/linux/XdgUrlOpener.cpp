#include "state/linux/XdgUrlOpener.hpp"

#include "discovery/ProgramRunner.hpp"

namespace tarnwick {

void XdgUrlOpener::open(const std::string& url) {
    const auto program = program::findOnPath("xdg-open");
    if (!program) return;
    program::startDetached(*program, {url});
}

} // namespace tarnwick
