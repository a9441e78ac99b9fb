/*
 * Splits port rows by whether a container stands behind them, keeping row order.
 */
#include "state/ContainerTargets.hpp"

#include <unordered_set>

namespace tarnwick {

std::vector<ContainerInfo> eachContainerOnce(const std::vector<PortProcess>& rows) {
    std::vector<ContainerInfo> containers;
    std::unordered_set<std::string> seen;
    // insert() reports true only for a new key, so a container on two ports is taken once, from
    // its first row.
    for (const auto& row : rows)
        if (row.container && seen.insert(row.container->key()).second)
            containers.push_back(*row.container);
    return containers;
}

std::vector<PortProcess> processRowsOf(const std::vector<PortProcess>& rows) {
    std::vector<PortProcess> processes;
    for (const auto& row : rows)
        if (!row.container) processes.push_back(row);
    return processes;
}

} // namespace tarnwick
