#include "state/linux/PidfdSignaller.hpp"

#include "base/UniqueFd.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace tarnwick {

bool PidfdSignaller::signal(int32_t pid, const std::optional<SystemTime>& startDate,
                            int signalNumber) {
    // Without a start time there is no way to tell the row's process from a stranger.
    if (pid <= 0 || !startDate) return false;
    // pidfd_open descriptors are close-on-exec by definition.
    const UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    // Kernels before 5.3 have no pidfds: there the start-time check just before kill() is
    // the only guard left.
    const bool pinned = static_cast<bool>(pidfd);
    if (!pinned && errno != ENOSYS) return false;
    // The pidfd holds on to one process; if the pid was reused after it was opened, the start
    // time read now belongs to the newcomer and differs, so nothing is sent.
    const auto bsd = info_.bsdInfo(pid);
    const uint64_t started = bsd ? bsd->startSeconds : 0;
    const auto expected =
        std::chrono::floor<std::chrono::seconds>(startDate->time_since_epoch()).count();
    if (started == 0 || expected < 0 || started != static_cast<uint64_t>(expected)) return false;
    if (!pinned) return ::kill(pid, signalNumber) == 0;
    return ::syscall(SYS_pidfd_send_signal, pidfd.get(), signalNumber, nullptr, 0) == 0;
}

} // namespace tarnwick
