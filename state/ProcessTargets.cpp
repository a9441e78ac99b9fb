/*
 * Reduces rows to distinct processes or watchers, using maps keyed by pid that drop duplicates and
 * give the order.
 */
#include "state/ProcessTargets.hpp"

#include <map>

namespace tarnwick {

std::vector<ProcessTarget> eachProcessOnce(const std::vector<PortProcess>& rows) {
    std::map<int32_t, ProcessTarget> byPid;
    for (const auto& row : rows) {
        // Only the first row of a pid is stored; later ones just add their port. Rows (500, 3000)
        // and (500, 3001) become one target with ports 3000 and 3001.
        auto [it, inserted] = byPid.try_emplace(row.pid, ProcessTarget{row, {}});
        it->second.ports.push_back(row.port);
    }
    std::vector<ProcessTarget> targets;
    targets.reserve(byPid.size());
    for (auto& [pid, target] : byPid)
        targets.push_back(std::move(target));
    return targets;
}

std::vector<WatcherInfo> eachWatcherOnce(const std::vector<PortProcess>& rows) {
    std::map<int32_t, WatcherInfo> byPid;
    for (const auto& row : rows)
        if (row.watcher) byPid.try_emplace(row.watcher->pid, *row.watcher);
    std::vector<WatcherInfo> watchers;
    for (auto& [pid, watcher] : byPid)
        watchers.push_back(std::move(watcher));
    return watchers;
}

} // namespace tarnwick
