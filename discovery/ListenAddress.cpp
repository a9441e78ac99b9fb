/*
 * Writes and splits "host:port" texts, judges from the host part whether a socket is open beyond
 * loopback, and keeps address lists sorted.
 */
#include "discovery/ListenAddress.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>

namespace tarnwick {

std::string listenAddress(std::string_view host, int64_t port) {
    std::string text;
    const bool bracketed = host.find(':') != std::string_view::npos;
    if (bracketed) text += '[';
    text += host;
    if (bracketed) text += ']';
    text += ':';
    text += std::to_string(port);
    return text;
}

std::string_view hostOfAddress(std::string_view address) {
    // The last colon is taken as the port's, so an IPv6 address must come with its port:
    // "[::1]:5173" gives "[::1]", then "::1".
    const size_t colon = address.rfind(':');
    std::string_view host = colon == std::string_view::npos ? address : address.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    return host;
}

std::string hostText(int family, const void* bytes) {
    // INET6_ADDRSTRLEN is large enough for the longest text of either family.
    char text[INET6_ADDRSTRLEN] = {};
    if (!inet_ntop(family, bytes, text, sizeof text)) return {};
    return text;
}

bool isReachableHost(std::string_view host) {
    const std::string text(host);
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) != IN_LOOPBACKNET;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6)) return false;
        // ::ffff:127.0.0.1 is IPv4's loopback, written for an IPv6 socket.
        return !(IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == IN_LOOPBACKNET);
    }
    return true;
}

bool isExposed(const std::vector<std::string>& addresses) {
    return std::any_of(addresses.begin(), addresses.end(), [](const std::string& address) {
        return isReachableHost(hostOfAddress(address));
    });
}

void addAddress(std::vector<std::string>& addresses, std::string address) {
    // The list must already be sorted; one search then finds both a duplicate and the place to
    // insert.
    const auto at = std::lower_bound(addresses.begin(), addresses.end(), address);
    if (at == addresses.end() || *at != address) addresses.insert(at, std::move(address));
}

} // namespace tarnwick
