#include "state/ProcessTargets.hpp"

#include <map>

namespace tarnwick {

std::vector<ProcessTarget> eachProcessOnce(const std::vector<PortProcess>& rows) {
    std::map<int32_t, ProcessTarget> byPid;
    for (const auto& row : rows) {
        auto [it, inserted] = byPid.try_emplace(row.pid, ProcessTarget{row, {}});
        it->second.ports.push_back(row.port);
    }
    std::vector<ProcessTarget> targets;
    targets.reserve(byPid.size());
    for (auto& [pid, target] : byPid)
        targets.push_back(std::move(target));
    return targets;
}

} // namespace tarnwick
