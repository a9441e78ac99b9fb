#include "state/ContainerActions.hpp"

#include "base/WorkQueue.hpp"

namespace tarnwick {

ContainerActions::ContainerActions(std::shared_ptr<ContainerSource> containers,
                                   ScanCycle& scanCycle, QObject* parent)
    : QObject(parent), containers_(std::move(containers)), scanCycle_(scanCycle) {}

ContainerActions::~ContainerActions() {
    replies_.close();
}

void ContainerActions::stopContainer(const ContainerInfo& container, bool force) {
    if (!containers_) return;
    // Until its stop has ended, a scan that still lists the container must not bring its rows
    // back; the stop waits for the engine, up to its grace period, so it runs on a worker.
    const std::string key = container.key();
    stoppingContainers_.insert(key);
    const bool started = WorkQueue::detached().post(
        [this, replies = replies_, source = containers_, container, force, key] {
            source->stop(container, force);
            replies.post([this, key] {
                stoppingContainers_.erase(key);
                scanCycle_.refresh();
            });
        });
    if (!started) stoppingContainers_.erase(key);
}

std::vector<PortProcess>
ContainerActions::withoutStoppingContainers(std::vector<PortProcess> rows) const {
    if (stoppingContainers_.empty()) return rows;
    std::erase_if(rows, [this](const PortProcess& row) {
        return row.container && stoppingContainers_.contains(row.container->key());
    });
    return rows;
}

} // namespace tarnwick
