#pragma once

#include "discovery/PortProcess.hpp"

#include <cstdint>
#include <optional>

namespace tarnwick {

// Sends a signal to the process a row shows and to no other: a process that has ended, or
// whose pid now names a process started at another time, is left alone.
class ProcessSignaller {
public:
    virtual ~ProcessSignaller() = default;
    // True when the signal was delivered.
    virtual bool signal(int32_t pid, const std::optional<SystemTime>& startDate,
                        int signalNumber) = 0;
};

} // namespace tarnwick
