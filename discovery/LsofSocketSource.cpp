/*
 * Finds listening sockets and working directories by running lsof and reading its field output,
 * where the first character of a line tells what the rest holds. Both queries go through runLsof,
 * and their parsers share forEachLine, which hands them non-empty lines only. The socket parser
 * carries the current process from line to line and merges the addresses of one pid and port into
 * one record.
 */
#include "discovery/LsofSocketSource.hpp"

#include "base/Decimal.hpp"
#include "base/ProgramRunner.hpp"
#include "base/UnicodeText.hpp"
#include "discovery/ListenAddress.hpp"

#include <unistd.h>
#include <unordered_map>

namespace tarnwick {

namespace {

// Calls `f` with each non-empty line of `text`.
template <typename F> void forEachLine(std::string_view text, F&& f) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (!line.empty()) f(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

// The host part of a name field, without the brackets of an IPv6 address.
std::string_view hostOfBracketed(std::string_view name) {
    // The colon is kept because hostOfAddress cuts at the last one: "[::1]:" gives "::1", while
    // "[::1]" would be cut inside the address.
    return hostOfAddress(name.substr(0, name.rfind(':') + 1));
}

} // namespace

std::string lsofPath() {
    static const std::string sbin = "/usr/sbin/lsof";
    return access(sbin.c_str(), X_OK) == 0 ? sbin : "/usr/bin/lsof";
}

std::optional<std::string> runLsofProgram(const std::string& program,
                                          const std::vector<std::string>& arguments) {
    auto output = program::capture(program, arguments);
    // One invalid sequence rejects the whole output, so the parsers only get valid UTF-8 from
    // here.
    if (!output || !text::isValidUtf8(*output)) return std::nullopt;
    return output;
}

std::optional<std::string> runLsof(const std::vector<std::string>& arguments) {
    return runLsofProgram(lsofPath(), arguments);
}

std::optional<int64_t> extractPort(std::string_view name) {
    const size_t colon = name.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::u32string after = text::toCodePoints(name.substr(colon + 1));
    std::string digits;
    for (const char32_t c : after) {
        // The run ends at the first character that is not numeric, so "*:3000 (LISTEN)" gives
        // 3000.
        if (!text::isNumeric(c)) break;
        // A numeric character that is not an ASCII digit makes the whole run unreadable.
        if (c < '0' || c > '9') return std::nullopt;
        digits += static_cast<char>(c);
    }
    return parseDecimal<int64_t>(digits);
}

std::vector<ListeningPort> parseLsofOutput(std::string_view text) {
    // lsof names a process once and then lists its sockets, so pid and command must outlive the
    // line they came on.
    std::optional<int32_t> process;
    std::string command;
    // Where each pid and port stands in the result, for its further addresses.
    std::unordered_map<std::string, size_t> seen;
    std::vector<ListeningPort> result;
    forEachLine(text, [&](std::string_view line) {
        const std::string_view value = line.substr(1);
        switch (line.front()) {
        case 'p':
            // An unreadable pid leaves `process` empty, which skips the names that follow until
            // the next `p` line.
            process = parseDecimal<int32_t>(value, PlusSign::accepted);
            break;
        case 'c':
            command = value;
            break;
        case 'n': {
            if (!process) return;
            const auto port = extractPort(value);
            if (!port) return;
            // The name as lsof wrote it, up to the port's digits ("*:3000", "[::1]:5173").
            std::string address = listenAddress(hostOfBracketed(value), *port);
            // `result.size()` is the index a new record will get; an index stays right when the
            // vector grows, a pointer would not. Pid 812 with "*:3000" and "[::1]:3000" gives one
            // record under "812-3000" with two addresses.
            const auto [at, fresh] = seen.try_emplace(
                std::to_string(*process) + "-" + std::to_string(*port), result.size());
            if (fresh)
                result.push_back({*process, command, *port, {std::move(address)}});
            else
                addAddress(result[at->second].addresses, std::move(address));
            break;
        }
        default:
            break;
        }
    });
    return result;
}

std::vector<ListeningPort> scanListeningSockets() {
    // -P keeps ports as digits, which extractPort needs, and -n spares host name lookups. A failed
    // run gives the same empty list as a machine without listeners.
    const auto output = runLsof({"-nP", "-iTCP", "-sTCP:LISTEN", "+c0", "-Fpcn"});
    if (!output) return {};
    return parseLsofOutput(*output);
}

std::optional<std::string> parseLsofWorkingDirectory(std::string_view text) {
    std::optional<std::string> directory;
    forEachLine(text, [&](std::string_view line) {
        if (!directory && line.front() == 'n' && line.size() > 1)
            directory = std::string(line.substr(1));
    });
    return directory;
}

std::optional<std::string> lsofWorkingDirectory(int32_t pid) {
    // -a requires both conditions; without it lsof would list what matches either one, and the
    // first name could be another process's folder.
    const auto output = runLsof({"-p", std::to_string(pid), "-a", "-d", "cwd", "-Fn"});
    if (!output) return std::nullopt;
    return parseLsofWorkingDirectory(*output);
}

} // namespace tarnwick
