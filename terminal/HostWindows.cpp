/*
 * Finds the window that shows a server's terminal or editor. windowOwners() collects the pids that
 * own windows, terminalWindowOwner() or hostWindowOwner() looks for one of them among the server's
 * ancestors, and chooseWindow() picks one of that owner's windows. An empty result means that no
 * window fits.
 */
#include "terminal/HostWindows.hpp"

#include "terminal/ParentChain.hpp"
#include "terminal/TerminalDetection.hpp"

namespace tarnwick {

namespace {

// The ways a terminal title shows a directory: in full, under "~", or by its last name.
std::vector<std::string> directoryNames(const std::string& directory, const std::string& home) {
    // With home /home/me, the directory /home/me/app gives "/home/me/app", "~/app" and "app".
    // Comparing with home plus a slash keeps /home/me2 from matching.
    std::vector<std::string> names{directory};
    if (!home.empty() && home != "/" && (directory == home || directory.starts_with(home + "/")))
        names.push_back(std::string("~").append(directory, home.size()));
    const size_t slash = directory.find_last_of('/');
    if (slash != std::string::npos && slash + 1 < directory.size())
        names.push_back(directory.substr(slash + 1));
    return names;
}

bool namesDirectory(const std::string& title, const std::vector<std::string>& names) {
    // An empty name would be found in every title, so it is skipped.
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
    const auto chain = parentChain(info, start);
    if (chain.empty() || !chain.front().ttyDevice) return std::nullopt;
    const uint64_t device = *chain.front().ttyDevice;
    // Ancestors on the server's own terminal device, such as its shell, are passed over even if
    // they own a window. A device of 0 at the start lifts that condition.
    for (size_t i = 1; i < chain.size(); ++i) {
        // Without its terminal an ancestor cannot be told from one on the server's own.
        if (!chain[i].ttyDevice) return std::nullopt;
        if ((device == 0 || *chain[i].ttyDevice != device) && owners.contains(chain[i].pid))
            return chain[i].pid;
    }
    return std::nullopt;
}

std::optional<int32_t> hostWindowOwner(const ProcessInfoSource& info, int32_t pid,
                                       TerminalKind kind, const std::set<int32_t>& owners) {
    bool matched = false;
    for (const auto& link : parentChain(info, pid)) {
        // Once a link has the wanted kind, the match holds for the links after it, so a host
        // process without a window can lead to an ancestor that owns one.
        if (!matched) matched = hostKindForName(link.name) == kind;
        if (matched && owners.contains(link.pid)) return link.pid;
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
        // A title that names the directory beats any rank: rank 2 with the name wins over rank 5
        // without it. Between equals the higher rank wins, and a tie keeps the earlier window.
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
