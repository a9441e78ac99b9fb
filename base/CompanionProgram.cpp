/*
 * Locates the running executable and, by paths relative to its folder, the programs installed with
 * it.
 */
#include "base/CompanionProgram.hpp"

#include <climits>
#include <unistd.h>

namespace tarnwick {

std::optional<std::string> companionProgram(std::string_view self, std::string_view name) {
    const auto slash = self.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    // The slash is kept, so the relative parts can be appended directly.
    const std::string folder(self.substr(0, slash + 1));
    for (const std::string_view beside : {"", "../libexec/tarnwick/", "../../bin/"}) {
        std::string path = folder;
        path.append(beside).append(name);
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return std::nullopt;
}

std::optional<std::string> ownProgram() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path));
    // readlink adds no terminator and cuts long paths silently, so a completely filled buffer
    // counts as failure.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(path)) return std::nullopt;
    return std::string(path, static_cast<size_t>(length));
}

} // namespace tarnwick
