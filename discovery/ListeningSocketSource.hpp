#pragma once

#include "discovery/ListeningPort.hpp"

#include <vector>

namespace tarnwick {

// Lists every listening TCP socket with its owning process: one record per pid and port,
// in a stable order; empty on any failure. Blocks the calling thread.
class ListeningSocketSource {
public:
    virtual ~ListeningSocketSource() = default;
    virtual std::vector<ListeningPort> scan() = 0;
};

} // namespace tarnwick
