#pragma once

#include "discovery/PortProcess.hpp"

#include <cstdint>

namespace tarnwick {

// Sends a signal to the process a row shows and to no other: a process that has ended, or
// whose pid now names a process started at another clock tick, is left alone.
class ProcessSignaller {
public:
    virtual ~ProcessSignaller() = default;
    // `startTicks` is the row's (PortProcess::startTicks). True when the signal was delivered.
    virtual bool signal(int32_t pid, uint64_t startTicks, int signalNumber) = 0;
};

} // namespace tarnwick
