/*
 * Runs the built program against a server that a watcher restarts. A plain kill comes first and
 * proves that the restart really happens; without that, the second kill with `--with-watcher`
 * would show nothing. The server's pid changes between the two, so it is read again after the
 * restart.
 */
#include "tests/support/Eventually.hpp"
#include "tests/support/RunTarnwick.hpp"
#include "tests/support/TestServers.hpp"
#include "tests/support/WatchedListener.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace testing;

TEST(KillWithWatcher, StopsTheWatcherFirstSoThatTheServerStaysDown) {
    EXPECT_NE(runTarnwick({"kill", "--help"}).out.find("--with-watcher"), std::string::npos);

    WatchedListener watched(freePort());
    const std::string port = ":" + std::to_string(watched.port());
    // `other` is the pid that no longer counts. With `std::nullopt` any listener will do; with the
    // first pid only its successor does, and it must already accept connections.
    auto listening = [&](std::optional<int32_t> other) {
        const auto pid = watched.listenerPid();
        return pid && pid != other && accepting(watched.port());
    };
    ASSERT_TRUE(eventually([&] { return listening(std::nullopt); }));
    const int32_t first = *watched.listenerPid();

    const auto alone = runTarnwick({"kill", port});
    EXPECT_EQ(alone.exitCode(), 0) << alone.err;
    EXPECT_TRUE(alone.out.starts_with("Sent SIGTERM to " + std::to_string(first) + " ("))
        << alone.out;
    ASSERT_TRUE(eventually([&] { return listening(first); })) << "the watcher restarts it";
    const int32_t second = *watched.listenerPid();

    const auto both = runTarnwick({"kill", port, "--with-watcher"});
    EXPECT_EQ(both.exitCode(), 0) << both.err;
    const std::string watcher = std::to_string(watched.watcher().pid());
    const std::string server = std::to_string(second);
    EXPECT_TRUE(both.out.starts_with("Sent SIGTERM to " + watcher + " (nodemon), which restarts " +
                                     server + "\n" + "Sent SIGTERM to " + server + " ("))
        << both.out;
    const auto status = watched.watcher().wait(10);
    ASSERT_TRUE(status && WIFSIGNALED(*status)) << "the watcher ends";
    // The port is tried too, because a restarted server would have another pid than `second`.
    EXPECT_TRUE(eventually([&] { return hasEnded(second) && !accepting(watched.port()); }))
        << "and its server, for good";
}

} // namespace
} // namespace tarnwick
