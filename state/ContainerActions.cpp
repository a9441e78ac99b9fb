#include "state/TarnwickViewModel.hpp"

namespace tarnwick {

void TarnwickViewModel::stopContainer(const ContainerInfo& container, bool force) {
    if (!dependencies_.system.discovery.containers) return;
    // Until its stop has ended, a scan that still lists the container must not bring its rows
    // back; the stop waits for the engine, up to its grace period, so it runs on a worker.
    const std::string key = container.key();
    stoppingContainers_.insert(key);
    const bool started = WorkQueue::detached().post(
        [this, replies = replies_, source = dependencies_.system.discovery.containers, container,
         force, key] {
            source->stop(container, force);
            replies.post([this, key] {
                stoppingContainers_.erase(key);
                refresh();
            });
        });
    if (!started) stoppingContainers_.erase(key);
}

std::vector<PortProcess>
TarnwickViewModel::withoutStoppingContainers(std::vector<PortProcess> rows) const {
    if (stoppingContainers_.empty()) return rows;
    std::erase_if(rows, [this](const PortProcess& row) {
        return row.container && stoppingContainers_.contains(row.container->key());
    });
    return rows;
}

} // namespace tarnwick
