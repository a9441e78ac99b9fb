#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// A listening socket's local address as ss and lsof write it: "127.0.0.1:3000",
// "[::1]:5173", lsof's "*:3000" for every address.
std::string listenAddress(std::string_view host, int64_t port);
// The host of such an address, without brackets: "127.0.0.1", "::1", "*".
std::string_view hostOfAddress(std::string_view address);
// The host of an address family's raw bytes (in network order), as inet_ntop writes it.
std::string hostText(int family, const void* bytes);
// Whether a server bound to `host` answers other machines: every address but a loopback one,
// so the wildcards (0.0.0.0, ::, *) too. A host that does not read counts as reachable.
bool isReachableHost(std::string_view host);
// Whether any of the addresses is reachable from other machines.
bool isExposed(const std::vector<std::string>& addresses);
// Puts `address` into the sorted list unless it is there already.
void addAddress(std::vector<std::string>& addresses, std::string address);

} // namespace tarnwick
