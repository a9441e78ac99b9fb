/*
 * Rewrites a scan's rows so that a port published by a container shows the container instead of
 * the host process holding it. Rows on published ports are dropped first, then containerRow builds
 * the replacements from the container's data plus the pid and addresses of the port's holder.
 * Sample order decides which container keeps a contested port.
 */
#include "discovery/ContainerRows.hpp"

#include <set>
#include <unordered_map>
#include <unordered_set>

namespace tarnwick {

namespace {

PortProcess containerRow(const ContainerSample& sample, const ListeningPort* holder, int64_t port) {
    const RunningContainer& container = sample.container;
    PortProcess row;
    row.pid = holder ? holder->pid : 0;
    row.port = port;
    // The forwarder listens where the engine published the port.
    if (holder) row.addresses = holder->addresses;
    row.command = container.info.image;
    row.isDevelopmentProcess = container.isDevelopmentProcess;
    row.displayName = container.displayName;
    row.cwd = container.workingDirectory;
    row.startDate = container.startDate;
    row.cpuPercent = sample.cpuPercent;
    row.memoryBytes = sample.memoryBytes;
    // No wakeup count reaches through the engine: the estimate is the CPU share alone.
    row.energyImpact = sample.cpuPercent;
    row.container = container.info;
    return row;
}

} // namespace

void addContainerRows(std::vector<PortProcess>& rows, const std::vector<ListeningPort>& ports,
                      const std::vector<ContainerSample>& containers, bool showAll) {
    if (containers.empty()) return;
    std::unordered_set<int64_t> published;
    for (const auto& sample : containers)
        published.insert(sample.container.ports.begin(), sample.container.ports.end());
    std::unordered_map<int64_t, const ListeningPort*> holders;
    // try_emplace keeps the first holder of a port; the pointers stay good because `ports` does
    // not change during the call.
    for (const auto& port : ports)
        if (published.contains(port.port)) holders.try_emplace(port.port, &port);
    // Runs before the `showAll` filter, so the forwarder of a hidden container loses its row too.
    std::erase_if(rows, [&](const PortProcess& row) { return published.contains(row.port); });

    std::set<std::pair<int32_t, int64_t>> ids;
    for (const auto& sample : containers) {
        if (!showAll && !sample.container.isDevelopmentProcess) continue;
        for (const int64_t port : sample.container.ports) {
            const auto found = holders.find(port);
            const ListeningPort* holder = found == holders.end() ? nullptr : found->second;
            // Two containers on 8080 with no visible holder both give (0, 8080); the second
            // insertion fails and adds no row.
            if (ids.emplace(holder ? holder->pid : 0, port).second)
                rows.push_back(containerRow(sample, holder, port));
        }
    }
}

} // namespace tarnwick
