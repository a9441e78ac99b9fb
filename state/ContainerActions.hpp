#pragma once

#include "discovery/ContainerSource.hpp"
#include "discovery/PortProcess.hpp"
#include "state/ReplyGate.hpp"
#include "state/ScanCycle.hpp"

#include <QObject>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace tarnwick {

// Stops containers on a worker, and keeps the rows of those still stopping out of the scans'
// rows until their stop has ended.
class ContainerActions : public QObject {
    Q_OBJECT

public:
    ContainerActions(std::shared_ptr<ContainerSource> containers, ScanCycle& scanCycle,
                     QObject* parent = nullptr);
    ~ContainerActions() override;

    void stopContainer(const ContainerInfo& container, bool force);
    std::vector<PortProcess> withoutStoppingContainers(std::vector<PortProcess> rows) const;

private:
    std::shared_ptr<ContainerSource> containers_;
    ScanCycle& scanCycle_;
    std::unordered_set<std::string> stoppingContainers_; // "engine/id" until the stop ends
    ReplyGate replies_{this};
};

} // namespace tarnwick
