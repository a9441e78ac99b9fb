#pragma once

#include "discovery/PortProcess.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// What a kill stops, named the same by the tray and by `tarnwick kill`: "pid:PID@TICKS" for
// a process (its start tick, so a reused pid names another), "container:ENGINE/ID" for a
// container.
std::string stopKey(const PortProcess& row);

// The key when `text` is one, else nothing: what arrives over the instance socket is checked
// before it is believed.
std::optional<std::string> parseStopKey(std::string_view text);

} // namespace tarnwick
