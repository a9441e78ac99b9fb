#pragma once

#include "discovery/ProcessInfoSource.hpp"
#include "state/ProcessSignaller.hpp"

namespace tarnwick {

// Pins the process with a pidfd, checks that the pinned pid still has the row's start tick,
// then signals through the pidfd, so a reused pid is never hit, even within the same second.
// SIGTERM is followed by SIGCONT, so that a stopped process ends too.
class PidfdSignaller final : public ProcessSignaller {
public:
    explicit PidfdSignaller(const ProcessInfoSource& info) : info_(info) {}
    bool signal(int32_t pid, uint64_t startTicks, int signalNumber) override;

private:
    const ProcessInfoSource& info_;
};

} // namespace tarnwick
