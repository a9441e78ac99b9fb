/*
 * Derives a row's id, uptime and exposure from its stored fields, and defines equality and hashing
 * over one shared set of fields. Both leave out startTicks, so a field added to the comparison can
 * also go into the hash, but one hashed without being compared would let equal rows hash
 * differently.
 */
#include "discovery/PortProcess.hpp"

#include "discovery/ListenAddress.hpp"

#include <cmath>
#include <tuple>

namespace tarnwick {

std::string PortProcess::id() const {
    return std::to_string(pid) + "-" + std::to_string(port);
}

bool PortProcess::operator==(const PortProcess& other) const {
    auto shown = [](const PortProcess& p) {
        // The tuple holds references, so comparing two rows copies no strings or vectors.
        return std::tie(p.pid, p.port, p.command, p.isDevelopmentProcess, p.displayName, p.cwd,
                        p.terminal, p.startDate, p.cpuPercent, p.memoryBytes, p.energyImpact,
                        p.container, p.watcher, p.addresses);
    };
    return shown(*this) == shown(other);
}

std::optional<double> PortProcess::uptime(SystemTime now) const {
    if (!startDate) return std::nullopt;
    const double seconds = std::chrono::duration<double>(now - *startDate).count();
    // A start later than `now`, say by 5 seconds, gives -5 and is reported as 0.
    if (std::isnan(seconds) || seconds < 0) return 0.0;
    return seconds;
}

bool PortProcess::isExposed() const {
    // Qualified because the member's own name hides the namespace's function here.
    return tarnwick::isExposed(addresses);
}

std::optional<std::string> PortProcess::exposedAddress() const {
    // Addresses are sorted, so the first match is stable between scans; it is returned whole, port
    // included.
    for (const auto& address : addresses)
        if (isReachableHost(hostOfAddress(address))) return address;
    return std::nullopt;
}

} // namespace tarnwick

namespace {
// Equal rows must hash alike: -0.0 hashes as +0.0.
size_t hashDouble(double value) {
    return std::hash<double>{}(value == 0 ? 0.0 : value);
}
} // namespace

size_t std::hash<tarnwick::PortProcess>::operator()(const tarnwick::PortProcess& p) const noexcept {
    using tarnwick::hashCombine;
    size_t seed = 0;
    hashCombine(seed, p.pid);
    hashCombine(seed, p.port);
    hashCombine(seed, p.command);
    hashCombine(seed, p.isDevelopmentProcess);
    hashCombine(seed, p.displayName);
    // Presence is hashed before the value, which keeps an absent folder distinct from an empty
    // one.
    hashCombine(seed, p.cwd.has_value());
    if (p.cwd) hashCombine(seed, *p.cwd);
    hashCombine(seed, p.terminal);
    hashCombine(seed, p.startDate.has_value());
    if (p.startDate) hashCombine(seed, p.startDate->time_since_epoch().count());
    seed ^= hashDouble(p.cpuPercent) + (seed << 6);
    hashCombine(seed, p.memoryBytes);
    seed ^= hashDouble(p.energyImpact) + (seed << 6);
    hashCombine(seed, p.container.has_value());
    if (p.container) hashCombine(seed, *p.container);
    hashCombine(seed, p.watcher.has_value());
    if (p.watcher) hashCombine(seed, *p.watcher);
    for (const auto& address : p.addresses)
        hashCombine(seed, address);
    return seed;
}
