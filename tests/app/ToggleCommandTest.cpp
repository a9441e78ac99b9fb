/*
 * Runs the built binary with `toggle` as a child process and checks what reaches a SingleInstance
 * listening inside the test process. Both ends work out a server name from the user id, a display
 * and a runtime folder, so each test gives the listener a name from serverName() and the child a
 * matching environment. The listener is up before the child starts, and signal spies count what it
 * receives. The last test starts no listener, which leaves the failure message and the usage
 * handling to check.
 */
#include "app/tray/SingleInstance.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestProcess.hpp"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <unistd.h>

namespace tarnwick::testing {
namespace {

using tray::SingleInstance;

const std::string kTarnwick = TARNWICK_BINARY_DIR "/app/tarnwick";

// `tarnwick toggle` in a session of its own: a display name no other test uses and a runtime
// folder of the test's.
struct ToggleSession {
    TempDir runtime;
    std::string display = ":tarnwick-toggle-" + std::to_string(::getpid());

    // Must be built from the same display and runtime folder that toggle() passes on; if the two
    // drift apart, the child looks for another name and finds nobody.
    QString instanceName() const {
        return SingleInstance::serverName(::getuid(), QString::fromStdString(display),
                                          QString::fromStdString(runtime.str()));
    }
    Finished toggle(std::vector<std::string> args = {}) const {
        std::vector<std::string> argv{kTarnwick, "toggle"};
        argv.insert(argv.end(), args.begin(), args.end());
        // WAYLAND_DISPLAY is passed empty so that DISPLAY alone names the session, as
        // instanceName() assumes.
        return runToEnd(argv, {.environment = {"DISPLAY=" + display, "WAYLAND_DISPLAY=",
                                               "XDG_RUNTIME_DIR=" + runtime.str()}});
    }
};

TEST(ToggleCommand, AsksTheRunningInstanceToToggleItsPanel) {
    ToggleSession session;
    SingleInstance instance(session.instanceName());
    ASSERT_TRUE(instance.listen());
    QSignalSpy toggled(&instance, &SingleInstance::toggleRequested);
    QSignalSpy opened(&instance, &SingleInstance::openRequested);

    // The second run shows that the instance still answers after its first client has gone.
    for (int i = 0; i < 2; ++i) {
        const auto run = session.toggle();
        EXPECT_EQ(run.exitCode(), 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
    }
    // Awaited rather than read once, so the test does not depend on the signal having been
    // delivered by the time the child exits.
    ASSERT_EVENTUALLY_EQ(toggled.size(), 2);
    EXPECT_EQ(opened.size(), 0) << "a toggle is not a second start";
}

TEST(ToggleCommand, FindsTheTrayOfTheSessionWhicheverWayItsDisplayIsNamed) {
    TempDir runtime;
    const std::string wayland = "wayland-toggle-" + std::to_string(::getpid());
    // Stays within :50000 to :59999; process id 12345 gives :52345.
    const std::string x11 = ":" + std::to_string(50000 + ::getpid() % 10000);
    const auto run = [&](const std::string& display, const std::string& waylandDisplay) {
        return runToEnd({kTarnwick, "toggle"},
                        {.environment = {"DISPLAY=" + display, "WAYLAND_DISPLAY=" + waylandDisplay,
                                         "XDG_RUNTIME_DIR=" + runtime.str()}});
    };
    struct Case {
        std::string tray; // the session key the tray was started with
        std::string display, waylandDisplay;
    };
    // With :52345 as the tray's key, a child given :52345.0 or unix:52345 must still arrive at the
    // same name, and so must one given the Wayland socket by its full path.
    for (const auto& c : std::vector<Case>{
             {wayland, "", wayland},
             {wayland, ":1", wayland}, // an XWayland DISPLAY beside it
             {wayland, "", runtime.str() + "/" + wayland},
             {x11, x11, ""},
             {x11, x11 + ".0", ""},
             {x11, "unix" + x11, ""},
         }) {
        // Lives for one case only: the next case may use the same key, and it needs a listener and
        // a spy that start afresh.
        SingleInstance instance(SingleInstance::serverName(
            ::getuid(), QString::fromStdString(c.tray), QString::fromStdString(runtime.str())));
        ASSERT_TRUE(instance.listen());
        QSignalSpy toggled(&instance, &SingleInstance::toggleRequested);
        const auto toggle = run(c.display, c.waylandDisplay);
        EXPECT_EQ(toggle.exitCode(), 0)
            << c.display << " " << c.waylandDisplay << ": " << toggle.err;
        EXPECT_EVENTUALLY_EQ(toggled.size(), 1);
    }
}

TEST(ToggleCommand, SaysSoWhenNoInstanceRunsOrTheUsageIsWrong) {
    ToggleSession session;
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{}, 1, "", "tarnwick toggle: no Tarnwick is running on this display"},
        {{"--help"}, 0, "Usage: tarnwick toggle", ""},
        {{"now"}, 2, "", "unexpected argument 'now'"},
    };
    for (const auto& c : cases) {
        const auto run = session.toggle(c.args);
        EXPECT_EQ(run.exitCode(), c.status) << run.err;
        // An empty expectation means the stream must be empty; any other text only has to occur
        // somewhere in it.
        if (c.out.empty())
            EXPECT_EQ(run.out, "");
        else
            EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        if (c.err.empty())
            EXPECT_EQ(run.err, "");
        else
            EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
}

} // namespace
} // namespace tarnwick::testing
