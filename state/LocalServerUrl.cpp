/*
 * Builds a localhost address once the scheme's characters and the port's range have been checked.
 */
#include "state/LocalServerUrl.hpp"

namespace tarnwick {

std::optional<std::string> localServerUrl(const std::string& scheme, int64_t port) {
    auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto isSchemeChar = [&](char c) {
        return isAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    };
    // The empty test must come first, because scheme[0] is read next.
    if (scheme.empty() || !isAlpha(scheme[0])) return std::nullopt;
    for (const char c : scheme)
        if (!isSchemeChar(c)) return std::nullopt;
    // Both ends are included: 0 and 65535 pass, -1 and 65536 do not.
    if (port < 0 || port > 65535) return std::nullopt;
    return scheme + "://localhost:" + std::to_string(port);
}

} // namespace tarnwick
