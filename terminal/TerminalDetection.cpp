/*
 * Combines two clues about where a process runs: its controlling terminal and the names on its
 * parent chain. The chain starts with the process itself and goes outwards, so the nearest name
 * that matches a rule wins.
 */
#include "terminal/TerminalDetection.hpp"

#include "base/UnicodeText.hpp"
#include "terminal/ParentChain.hpp"

namespace tarnwick {

namespace {

// Device numbers that mean "no controlling terminal": zero, or all ones in the kernel's
// 32-bit encoding or in the full width.
bool isNoDevice(uint64_t device) {
    return device == 0 || device == uint64_t{0xFFFFFFFF} || device == ~uint64_t{0};
}
} // namespace

std::optional<std::string> ttyName(const ProcessInfoSource& info, int32_t pid) {
    const auto bsd = info.bsdInfo(pid);
    if (!bsd || isNoDevice(bsd->ttyDevice)) return std::nullopt;
    auto name = info.deviceName(bsd->ttyDevice);
    if (!name) return std::nullopt;
    auto decoded = text::shortName(*name);
    if (decoded.empty()) return std::nullopt;
    return decoded;
}

std::optional<TerminalKind> hostKindForName(const std::string& name) {
    const std::string lower = text::toLower(name);
    auto contains = [&](std::string_view part) { return lower.find(part) != std::string::npos; };
    if (contains("iterm")) return TerminalKind::iterm;
    if (contains("cursor")) return TerminalKind::cursor;
    // "code" has to be the whole name, since as a part it would also match "xcode" or "codex". The
    // helper's longer name is distinct enough to match anywhere.
    if (contains("code helper") || lower == "code") return TerminalKind::vscode;
    if (contains("electron")) return TerminalKind::vscode;
    if (contains("terminal")) return TerminalKind::terminal;
    return std::nullopt;
}

TerminalInfo detectTerminal(const ProcessInfoSource& info, int32_t pid) {
    auto tty = ttyName(info, pid);
    for (const auto& link : parentChain(info, pid))
        if (const auto kind = hostKindForName(link.name)) return TerminalInfo{*kind, tty};
    // No name matched, so the device alone decides: a shell under xterm, which no rule names,
    // still counts as a terminal when it has a tty.
    return TerminalInfo{tty ? TerminalKind::terminal : TerminalKind::unknown, tty};
}

} // namespace tarnwick
