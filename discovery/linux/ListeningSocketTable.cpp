/*
 * Prefers the netlink query and reads the proc tables only when that gives no result; an empty
 * list counts as one.
 */
#include "discovery/linux/ListeningSocketTable.hpp"

#include "discovery/linux/ProcNetTcp.hpp"
#include "discovery/linux/SockDiag.hpp"

namespace tarnwick {

std::optional<std::vector<ListeningSocketEntry>> listeningSocketTable(const std::string& procRoot) {
    if (auto sockets = sockDiagListeningSockets()) return sockets;
    return readProcNetTcp(procRoot);
}

} // namespace tarnwick
