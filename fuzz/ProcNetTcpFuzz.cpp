// The kernel's /proc/net/tcp and tcp6 tables.
#include "discovery/linux/ProcNetTcp.hpp"
#include "fuzz/FuzzInput.hpp"

using namespace tarnwick;

// Checks each listening entry parsed from the input; a table that yields none passes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const ListeningSocketEntry& socket : parseProcNetTcp(fuzz::asText(data, size))) {
        fuzz::require(socket.inode != 0, "a listening socket has an inode");
        fuzz::require(socket.port >= 0 && socket.port <= 0xFFFF, "a port has 16 bits");
        // The size test demands a host before the colon: for port 80, ":80" has 3 characters and
        // more than 2 + 1 are needed.
        fuzz::require(socket.address.ends_with(":" + std::to_string(socket.port)) &&
                          socket.address.size() > std::to_string(socket.port).size() + 1,
                      "an address is a host and its port");
    }
    return 0;
}
