#include "discovery/linux/ProcNetTcp.hpp"

#include "base/Decimal.hpp"
#include "base/FileReader.hpp"
#include "discovery/ListenAddress.hpp"

#include <array>
#include <charconv>
#include <cstring>
#include <sys/socket.h>

namespace tarnwick {
namespace {

constexpr std::string_view listenState = "0A";
// About 150 bytes a socket: room for well over a million of them.
constexpr size_t kMaxTableBytes = size_t{256} << 20;

// Splits at spaces and tabs; fills at most `fields.size()` fields and returns their count.
template <size_t N>
size_t splitFields(std::string_view line, std::array<std::string_view, N>& fields) {
    size_t count = 0;
    size_t i = 0;
    while (i < line.size() && count < N) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start) fields[count++] = line.substr(start, i - start);
    }
    return count;
}

bool isHex(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        bool digit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (!digit) return false;
    }
    return true;
}

// "0100007F:1F90" (IPv4) or 32 hex digits and a port (IPv6): the address and the port.
std::optional<std::pair<std::string, int64_t>> localAddress(std::string_view address) {
    size_t colon = address.find(':');
    if (colon == std::string_view::npos || address.find(':', colon + 1) != std::string_view::npos)
        return std::nullopt;
    std::string_view host = address.substr(0, colon);
    std::string_view port = address.substr(colon + 1);
    if ((host.size() != 8 && host.size() != 32) || !isHex(host) || port.size() != 4 || !isHex(port))
        return std::nullopt;
    // Four hex digits, checked above, always read and fit.
    int64_t value = 0;
    std::from_chars(port.data(), port.data() + port.size(), value, 16);
    // The kernel prints each 32-bit word of the address as a number in the host's byte
    // order, so each word read back lies in memory as the address's bytes did.
    std::array<uint32_t, 4> words{};
    for (size_t i = 0; i < host.size() / 8; ++i)
        std::from_chars(host.data() + 8 * i, host.data() + 8 * i + 8, words[i], 16);
    std::array<unsigned char, 16> bytes{};
    std::memcpy(bytes.data(), words.data(), host.size() / 2);
    const std::string text = hostText(host.size() == 8 ? AF_INET : AF_INET6, bytes.data());
    return std::pair(listenAddress(text, value), value);
}

} // namespace

std::vector<ListeningSocketEntry> parseProcNetTcp(std::string_view text) {
    std::vector<ListeningSocketEntry> sockets;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);

        // sl local rem st tx:rx tr:when retrnsmt uid timeout inode ...: columns are known by
        // position only, so a line of fewer than ten is skipped.
        std::array<std::string_view, 10> fields;
        if (splitFields(line, fields) < fields.size() || fields[3] != listenState) continue;
        if (fields[0].size() < 2 || fields[0].back() != ':' ||
            !parseDecimal<uint64_t>(fields[0].substr(0, fields[0].size() - 1)))
            continue;
        auto local = localAddress(fields[1]);
        auto inode = parseDecimal<uint64_t>(fields[9]);
        if (!local || !inode || *inode == 0) continue;
        sockets.push_back({*inode, local->second, std::move(local->first)});
    }
    return sockets;
}

std::optional<std::vector<ListeningSocketEntry>> readProcNetTcp(const std::string& procRoot) {
    auto ipv4 = readFile(procRoot + "/net/tcp", kMaxTableBytes);
    if (!ipv4) return std::nullopt;
    auto sockets = parseProcNetTcp(*ipv4);
    if (auto ipv6 = readFile(procRoot + "/net/tcp6", kMaxTableBytes)) {
        auto more = parseProcNetTcp(*ipv6);
        sockets.insert(sockets.end(), more.begin(), more.end());
    }
    return sockets;
}

} // namespace tarnwick
