#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarnwick {

// Seconds the scheme probe may take before a port counts as plain http.
inline constexpr double kSchemeProbeTimeout = 0.8;

// "SCHEME://localhost:PORT", or nothing when that is not a valid address.
std::optional<std::string> localServerUrl(const std::string& scheme, int64_t port);

} // namespace tarnwick
