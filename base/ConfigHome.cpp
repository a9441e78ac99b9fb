/*
 * Resolves the configuration folder afresh on each call, passing over an empty or relative
 * XDG_CONFIG_HOME.
 */
#include "base/ConfigHome.hpp"

#include "base/HomeFolder.hpp"

#include <cstdlib>

namespace tarnwick {

std::string userConfigHome() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return config;
    return homeFolder() + "/.config";
}

} // namespace tarnwick
