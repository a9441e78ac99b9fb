#include "terminal/HostWindows.hpp"

#include "terminal/TerminalDetection.hpp"

namespace tarnwick {

namespace {

// The same bound as the detection walk.
constexpr int kMaxChain = 40;

std::optional<uint64_t> terminalDevice(const ProcessInfoSource& info, int32_t pid) {
    const auto bsd = info.bsdInfo(pid);
    if (!bsd) return std::nullopt;
    return bsd->ttyDevice;
}

// The ways a terminal title shows a directory: in full, under "~", or by its last name.
std::vector<std::string> directoryNames(const std::string& directory, const std::string& home) {
    std::vector<std::string> names{directory};
    if (!home.empty() && home != "/" && (directory == home || directory.starts_with(home + "/")))
        names.push_back("~" + directory.substr(home.size()));
    const size_t slash = directory.find_last_of('/');
    if (slash != std::string::npos && slash + 1 < directory.size())
        names.push_back(directory.substr(slash + 1));
    return names;
}

bool namesDirectory(const std::string& title, const std::vector<std::string>& names) {
    for (const auto& name : names)
        if (!name.empty() && title.find(name) != std::string::npos) return true;
    return false;
}

} // namespace

std::set<int32_t> windowOwners(const std::vector<ClientWindow>& windows) {
    std::set<int32_t> owners;
    for (const auto& window : windows)
        if (window.pid) owners.insert(*window.pid);
    return owners;
}

std::optional<int32_t> terminalWindowOwner(const ProcessInfoSource& info, int32_t start,
                                           const std::set<int32_t>& owners) {
    const auto device = terminalDevice(info, start);
    if (!device) return std::nullopt;
    int32_t current = start;
    for (int examined = 1; examined < kMaxChain; ++examined) {
        const auto entry = parentAndName(info, current);
        if (!entry || entry->parentPid < 2) return std::nullopt;
        current = entry->parentPid;
        const auto parentDevice = terminalDevice(info, current);
        if (!parentDevice) return std::nullopt;
        if ((*device == 0 || *parentDevice != *device) && owners.contains(current)) return current;
    }
    return std::nullopt;
}

std::optional<int32_t> hostWindowOwner(const ProcessInfoSource& info, int32_t pid,
                                       TerminalKind kind, const std::set<int32_t>& owners) {
    bool matched = false;
    int32_t current = pid;
    for (int examined = 1; examined <= kMaxChain && current >= 2; ++examined) {
        const auto entry = parentAndName(info, current);
        if (!entry) return std::nullopt;
        if (!matched) matched = hostKindForName(entry->name) == kind;
        if (matched && owners.contains(current)) return current;
        current = entry->parentPid;
    }
    return std::nullopt;
}

std::optional<uint32_t> chooseWindow(const std::vector<ClientWindow>& windows, int32_t owner,
                                     const std::optional<std::string>& directory,
                                     const std::string& home) {
    const auto names = directory ? directoryNames(*directory, home) : std::vector<std::string>{};
    const ClientWindow* best = nullptr;
    bool bestNames = false;
    for (const auto& window : windows) {
        if (window.pid != owner) continue;
        const bool showsDirectory = namesDirectory(window.title, names);
        if (!best || (showsDirectory && !bestNames) ||
            (showsDirectory == bestNames && window.stackingRank > best->stackingRank)) {
            best = &window;
            bestNames = showsDirectory;
        }
    }
    if (!best) return std::nullopt;
    return best->id;
}

} // namespace tarnwick
