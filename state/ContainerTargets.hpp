#pragma once

#include "discovery/PortProcess.hpp"

#include <vector>

namespace tarnwick {

// The containers behind `rows`, each once however many ports it publishes, in row order.
std::vector<ContainerInfo> eachContainerOnce(const std::vector<PortProcess>& rows);

// The rows that stand for a process: a container's row is stopped through its engine, and its
// pid, a forwarder's, is never signalled.
std::vector<PortProcess> processRowsOf(const std::vector<PortProcess>& rows);

} // namespace tarnwick
