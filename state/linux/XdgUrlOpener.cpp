/*
 * Looks up xdg-open on each call and reports false when it is missing.
 */
#include "state/linux/XdgUrlOpener.hpp"

#include "base/ProgramRunner.hpp"

namespace tarnwick {

bool XdgUrlOpener::open(const std::string& url) {
    const auto program = program::findOnPath("xdg-open");
    return program && program::startDetached(*program, {url});
}

} // namespace tarnwick
