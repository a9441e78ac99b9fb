#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

// One TCP socket in the listening state, as the kernel's socket tables name it.
struct ListeningSocketEntry {
    uint64_t inode = 0;
    int64_t port = 0;
    std::string address{}; // local address and port, "127.0.0.1:3000" or "[::]:3000"

    bool operator==(const ListeningSocketEntry&) const = default;
};

// Every listening TCP socket (IPv4 and IPv6) of this network namespace: from
// NETLINK_SOCK_DIAG, else from `procRoot`/net/tcp and tcp6. Nothing when neither answers.
std::optional<std::vector<ListeningSocketEntry>> listeningSocketTable(const std::string& procRoot);

} // namespace tarnwick
