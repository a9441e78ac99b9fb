// lsof's field output (-Fpcn for the sockets, -Fn for a working directory).
#include "discovery/LsofSocketSource.hpp"
#include "fuzz/FuzzInput.hpp"

#include <algorithm>
#include <set>
#include <utility>

using namespace tarnwick;

// Gives the same bytes to the socket parser, the working-directory parser and the port extractor,
// so one input exercises all three; the first check that fails aborts the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::asText(data, size);
    std::set<std::pair<int32_t, int64_t>> seen;
    for (const ListeningPort& port : parseLsofOutput(text)) {
        fuzz::require(port.port >= 0, "a port is never negative");
        // The insertion reports false for a pair already in the set: pid 12 with port 80 twice
        // aborts, while port 80 under pid 13 passes.
        fuzz::require(seen.emplace(port.pid, port.port).second, "one record per pid and port");
        fuzz::require(!port.addresses.empty(), "a record has the address it was found on");
        // Sorting alone would let equal neighbours through, so the second test looks for them; in
        // sorted order duplicates are always adjacent.
        fuzz::require(std::is_sorted(port.addresses.begin(), port.addresses.end()) &&
                          std::adjacent_find(port.addresses.begin(), port.addresses.end()) ==
                              port.addresses.end(),
                      "addresses are sorted, each once");
        // The colon makes the whole number count: "*:8080" ends with "80" but not with ":80".
        for (const auto& address : port.addresses)
            fuzz::require(address.ends_with(":" + std::to_string(port.port)),
                          "an address ends with its record's port");
    }
    if (const auto directory = parseLsofWorkingDirectory(text))
        fuzz::require(!directory->empty(), "a working directory is never empty");
    if (const auto port = extractPort(text)) fuzz::require(*port >= 0, "a port is never negative");
    return 0;
}
