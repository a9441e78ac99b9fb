/*
 * Finds the home folder in the environment or else the password database, empty when neither has
 * one.
 */
#include "base/HomeFolder.hpp"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace tarnwick {

namespace {

std::string passwdHome() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    // ERANGE means the entry did not fit, so the buffer doubles, up to 1 MiB.
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    return result && result->pw_dir ? result->pw_dir : "";
}

} // namespace

std::string homeFolder() {
    const char* env = std::getenv("HOME");
    std::string home = env && env[0] == '/' ? env : passwdHome();
    // The size check keeps "/" itself whole.
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home;
}

} // namespace tarnwick
