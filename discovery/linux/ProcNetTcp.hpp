#pragma once

#include "discovery/linux/ListeningSocketTable.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The sockets in the listening state (0A) of one /proc/net/tcp or tcp6 text. The header
// and any line that does not parse are skipped.
std::vector<ListeningSocketEntry> parseProcNetTcp(std::string_view text);

// `procRoot`/net/tcp followed by tcp6; tcp6 may be missing (IPv6 disabled). Nothing when
// tcp cannot be read.
std::optional<std::vector<ListeningSocketEntry>> readProcNetTcp(const std::string& procRoot);

} // namespace tarnwick
