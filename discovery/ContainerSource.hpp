#pragma once

#include "discovery/ListeningPort.hpp"
#include "discovery/RunningContainer.hpp"

#include <vector>

namespace tarnwick {

// The containers whose published ports a scan shows as rows, and their stop. Blocks.
class ContainerSource {
public:
    virtual ~ContainerSource() = default;
    // The running containers that publish TCP ports, with their figures; `ports` are the
    // scan's listening sockets, whose changes tell when the engines are asked again.
    virtual std::vector<ContainerSample> scan(const std::vector<ListeningPort>& ports) = 0;
    // Stops the container through its engine (`force`: kills it); true when the engine did.
    virtual bool stop(const ContainerInfo& container, bool force) = 0;
};

} // namespace tarnwick
