#pragma once

#include "discovery/ProcessInfoSource.hpp"
#include "state/ProcessSignaller.hpp"

namespace tarnwick {

// Pins the process with a pidfd, checks that the pinned pid still has the row's start time
// (whole seconds), then signals through the pidfd, so a reused pid is never hit.
class PidfdSignaller final : public ProcessSignaller {
public:
    explicit PidfdSignaller(const ProcessInfoSource& info) : info_(info) {}
    bool signal(int32_t pid, const std::optional<SystemTime>& startDate, int signalNumber) override;

private:
    const ProcessInfoSource& info_;
};

} // namespace tarnwick
