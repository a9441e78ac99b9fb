/*
 * Climbs from a process to its ancestors by looking up one parent pid after another. Both public
 * functions read a process through linkOf, so they agree on which source answers first.
 */
#include "terminal/ParentChain.hpp"

#include "base/UnicodeText.hpp"

#include <algorithm>

namespace tarnwick {

namespace {

std::optional<ChainLink> linkOf(const ProcessInfoSource& info, int32_t pid) {
    if (const auto bsd = info.bsdInfo(pid))
        return ChainLink{pid, bsd->parentPid, text::shortName(bsd->name), bsd->ttyDevice};
    if (const auto entry = info.processTable(pid))
        return ChainLink{pid, entry->parentPid, text::shortName(entry->name), std::nullopt};
    return std::nullopt;
}

} // namespace

std::optional<ParentAndName> parentAndName(const ProcessInfoSource& info, int32_t pid) {
    auto link = linkOf(info, pid);
    if (!link) return std::nullopt;
    return ParentAndName{link->parentPid, std::move(link->name)};
}

std::vector<ChainLink> parentChain(const ProcessInfoSource& info, int32_t pid) {
    std::vector<ChainLink> chain;
    // The bound on the pid also ends the walk at the top: with parents 50, 20, 1 the chain is 50
    // and 20. A start below 2 gives an empty chain.
    for (int32_t current = pid; current >= 2 && chain.size() < kMaxChain;) {
        if (std::any_of(chain.begin(), chain.end(),
                        [&](const ChainLink& link) { return link.pid == current; }))
            break;
        auto link = linkOf(info, current);
        if (!link) break;
        current = link->parentPid;
        chain.push_back(std::move(*link));
    }
    return chain;
}

} // namespace tarnwick
