#include "terminal/WatcherDetection.hpp"

#include "discovery/WatcherTable.hpp"
#include "terminal/ParentChain.hpp"
#include "terminal/TerminalDetection.hpp"

namespace tarnwick {

namespace {

std::optional<uint64_t> startTicks(const ProcessInfoSource& info, int32_t pid) {
    const auto bsd = info.bsdInfo(pid);
    if (!bsd || bsd->startTicks == 0) return std::nullopt;
    return bsd->startTicks;
}

} // namespace

std::optional<WatcherInfo> detectWatcher(const ProcessInfoSource& info, int32_t pid) {
    const auto chain = parentChain(info, pid);
    for (size_t i = 1; i < chain.size(); ++i) {
        const ChainLink& link = chain[i];
        if (hostKindForName(link.name)) break;
        // The start read on both sides of the command line: a pid reused in between would
        // otherwise lend its command to the start of another process, which a kill trusts.
        const auto before = startTicks(info, link.pid);
        const auto arguments = info.arguments(link.pid);
        if (auto name = arguments ? watcherName(*arguments) : std::nullopt) {
            if (!before || startTicks(info, link.pid) != before) return std::nullopt;
            return WatcherInfo{link.pid, *before, std::move(*name)};
        }
        if (isSessionShell(link.name, arguments)) break;
    }
    return std::nullopt;
}

} // namespace tarnwick
