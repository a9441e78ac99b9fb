#pragma once

#include "discovery/linux/ListeningSocketTable.hpp"

#include <optional>
#include <vector>

namespace tarnwick {

// The listening TCP sockets of both address families by NETLINK_SOCK_DIAG. Asking for the
// TCP_LISTEN state only lets the kernel skip every connection, so the cost does not grow
// with traffic. Nothing when netlink is unavailable or a reply is malformed.
std::optional<std::vector<ListeningSocketEntry>> sockDiagListeningSockets();

} // namespace tarnwick
