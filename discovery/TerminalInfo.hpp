/*
 * Pairs a terminal host with an optional device name as a value that can be compared and used as a
 * key in unordered containers.
 */
#pragma once

#include "discovery/HashCombine.hpp"
#include "discovery/TerminalKind.hpp"

#include <functional>
#include <optional>
#include <string>

namespace tarnwick {

struct TerminalInfo {
    TerminalKind kind = TerminalKind::unknown;
    // Controlling terminal device name without "/dev/", such as "pts/3".
    std::optional<std::string> tty;

    bool operator==(const TerminalInfo&) const = default;
};

} // namespace tarnwick

template <> struct std::hash<tarnwick::TerminalInfo> {
    size_t operator()(const tarnwick::TerminalInfo& info) const noexcept {
        size_t seed = std::hash<std::string_view>{}(tarnwick::rawValue(info.kind));
        // Presence is mixed in first, so an absent tty and an empty one feed different input to
        // the seed.
        tarnwick::hashCombine(seed, info.tty.has_value());
        if (info.tty) tarnwick::hashCombine(seed, *info.tty);
        return seed;
    }
};
