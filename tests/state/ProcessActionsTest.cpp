/*
 * Exercises the actions a user takes on a row: kill one process, kill all visible ones, open a
 * port in the browser, show its terminal. Each test builds a view model from a dependency set,
 * swapping in real sockets, signals, probes or openers only where the behaviour under test needs
 * them and leaving fakes elsewhere. Actions start on the test's thread, but probe replies and
 * rescans arrive through Qt's event loop, so the tests create their signal spies before acting and
 * then wait with qWaitFor. Checks that something did not happen follow a wait or an event that
 * would have exposed it.
 */
#include "state/TarnwickViewModel.hpp"

#include "discovery/linux/LinuxProcessInfo.hpp"
#include "discovery/linux/NativeSocketSource.hpp"
#include "probe/LocalServerProbe.hpp"
#include "state/linux/PidfdSignaller.hpp"
#include "state/linux/XdgUrlOpener.hpp"
#include "tests/support/Eventually.hpp"
#include "tests/support/FakeMachine.hpp"
#include "tests/support/RecordingBrowser.hpp"
#include "tests/support/RowIds.hpp"
#include "tests/support/TestServers.hpp"

#include <fstream>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <sys/stat.h>

namespace tarnwick {
namespace {

using namespace testing;

// Only pid, port and the development flag vary. The zeros and the empty start date mean these rows
// suit tests that never compare them with a live process.
PortProcess row(int32_t pid, int64_t port, bool dev = true) {
    return PortProcess{pid, port, "node", dev, "app", std::nullopt, {}, SystemTime{}, 0, 0, 0};
}

// The view model over this machine's sockets, /proc and signals, with fakes for the rest.
struct RealMachine {
    // The replacements must be in place before the model is built from `d`. The same `info` serves
    // discovery and the signaller, so the start time shown in a row and the one checked before
    // signalling come from one source.
    RealMachine() {
        auto d = machine.dependencies();
        d.system.discovery.sockets = std::make_shared<NativeSocketSource>();
        d.system.discovery.info = info;
        d.system.discovery.workingDirectory = [info = info](int32_t pid) {
            return info->workingDirectory(pid);
        };
        d.system.signaller = std::make_shared<PidfdSignaller>(*info);
        model = std::make_unique<TarnwickViewModel>(d);
        // Show-all keeps the child's rows whether or not it is classed as a development process.
        // The assignment also starts a scan by itself.
        model->settings().setShowAll(true);
    }
    // Returns a copy of the first row with this pid, so a process with several ports yields just
    // one of them. The copy stays valid when a kill or a rescan replaces the list.
    std::optional<PortProcess> rowOf(pid_t pid) const {
        for (const auto& r : model->navigation().processes())
            if (r.pid == pid) return r;
        return std::nullopt;
    }
    // Members are destroyed in reverse order, so the model goes first, while the fakes and `info`
    // it was built on still exist.
    std::shared_ptr<LinuxProcessInfo> info = std::make_shared<LinuxProcessInfo>();
    FakeMachine machine;
    std::unique_ptr<TarnwickViewModel> model;
};

// The state letter of /proc/PID/stat: the first after the name's closing parenthesis.
char processState(pid_t pid) {
    const auto stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    // The search runs from the end because a process name may itself contain a closing
    // parenthesis. In "7 (a) b) S 1" the last one is the one before the state.
    const size_t close = stat ? stat->rfind(')') : std::string::npos;
    // Adding 2 steps over the parenthesis and the space after it. An unreadable file or a cut-off
    // line gives '?', which no caller mistakes for a state.
    return close != std::string::npos && close + 2 < stat->size() ? (*stat)[close + 2] : '?';
}

TEST(ProcessActions, KillSignalsTheRowsProcessDropsTheRowAndRescans) {
    struct Case {
        bool force = false;
        bool ignoresTerm = false;
        bool stopped = false; // stopped (Ctrl-Z) before the kill, so SIGTERM waits for SIGCONT
        size_t ports = 1;
        std::optional<int> signal; // the signal that ends the child, or none when it survives
    };
    // Unnamed fields keep their defaults, so each case differs from a plain SIGTERM on one port
    // only in what it names.
    const std::vector<Case> cases = {
        {.signal = SIGTERM},
        {.force = true, .signal = SIGKILL},
        {.ignoresTerm = true, .signal = std::nullopt},
        {.ports = 2, .signal = SIGTERM},
        {.stopped = true, .signal = SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "force " << c.force << ", ignores SIGTERM " << c.ignoresTerm << ", stopped "
                     << c.stopped << ", " << c.ports << " ports");
        std::vector<uint16_t> ports;
        // freePort may hand out the same number twice, since nothing has bound it yet. Repeats are
        // skipped until the wanted count of distinct ports is reached.
        while (ports.size() < c.ports) {
            const uint16_t port = freePort();
            if (std::find(ports.begin(), ports.end(), port) == ports.end()) ports.push_back(port);
        }
        Listener listener(ports, {.ignoreTerm = c.ignoresTerm});
        ASSERT_TRUE(listener.ready());
        RealMachine real;
        auto rowsOf = [&] {
            std::vector<int64_t> found;
            for (const auto& r : real.model->navigation().processes())
                if (r.pid == listener.pid()) found.push_back(r.port);
            return found;
        };
        // Scans repeat until each port of the child has its row. Later steps rely on this: the
        // target is dereferenced without a check, and the remaining ports are compared exactly.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return scanOnce(*real.model) && rowsOf().size() == c.ports; }, kWaitMs));
        if (c.stopped) {
            ASSERT_EQ(::kill(listener.pid(), SIGSTOP), 0);
            // SIGSTOP takes effect asynchronously, so the kill waits until the kernel reports the
            // stopped state 'T'. Otherwise the case could pass without a stopped process ever
            // being signalled.
            ASSERT_TRUE(eventually([&] { return processState(listener.pid()) == 'T'; }));
        }
        const auto target = *real.rowOf(listener.pid());

        // The spy exists before the kill so that the rescan it schedules cannot finish unseen.
        QSignalSpy scans(&real.model->scanCycle(), &ScanCycle::scanFinished);
        real.model->actions().kill(target, c.force);
        std::vector<int64_t> others(ports.begin(), ports.end());
        // With ports 5000 and 4000 and the target on 4000, 5000 must remain. With a single port
        // the expected list is empty.
        std::erase(others, target.port);
        EXPECT_EQ(rowsOf(), others) << "the row goes at once, the process's other ports stay";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !scans.isEmpty(); }, kWaitMs))
            << "the kill schedules its own rescan";

        // A child due to die gets up to five seconds and the wait returns early. A survivor always
        // costs the full time, so it gets 0.3 seconds. For the stopped child, an end by SIGTERM
        // also shows that it was continued, as the signal stays pending until then.
        const auto status = listener.process().wait(c.signal ? 5 : 0.3);
        if (c.signal) {
            ASSERT_TRUE(status.has_value()) << "state " << processState(listener.pid());
            ASSERT_TRUE(WIFSIGNALED(*status));
            EXPECT_EQ(WTERMSIG(*status), *c.signal);
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return scanOnce(*real.model) && rowsOf().empty(); }, kWaitMs))
                << "the rescan drops every row of the ended process";
        } else {
            EXPECT_FALSE(status.has_value()) << "a process that ignores SIGTERM survives";
            // The rescan awaited above has already finished, so the row dropped by the kill must
            // be listed again here without another scan.
            EXPECT_TRUE(real.rowOf(listener.pid())) << "and the rescan brings its row back";
        }
    }
}

// A pid alone does not identify a process, because the kernel reuses it. The signaller therefore
// takes the start ticks as well and refuses unless both match. The refusals are tried first on a
// live child, and the matching call at the end shows that they were not due to signalling failing
// altogether.
TEST(ProcessActions, SignalsReachOnlyTheProcessTheRowShows) {
    LinuxProcessInfo info;
    PidfdSignaller signaller(info);
    Listener listener({freePort()});
    ASSERT_TRUE(listener.ready());
    const auto started = info.bsdInfo(listener.pid());
    ASSERT_TRUE(started);
    // A start one tick off within the same second: a pid reused that quickly.
    const uint64_t perSecond = static_cast<uint64_t>(sysconf(_SC_CLK_TCK));
    const uint64_t ticks = started->startTicks;
    // The forged start has to stay in the same second, so that a comparison in whole seconds would
    // wrongly accept it. At 100 ticks per second, 12345 becomes 12344, but 12300 becomes 12301,
    // because 12299 would fall into second 122.
    const uint64_t forged = ticks % perSecond == 0 ? ticks + 1 : ticks - 1;
    ASSERT_EQ(forged / perSecond, ticks / perSecond);

    // A gone process, a start that does not match and an unknown one are left alone.
    TestProcess ended({"/bin/true"});
    // Waiting reaps the child, so its pid no longer names even a zombie.
    ASSERT_TRUE(ended.wait(5));
    EXPECT_FALSE(signaller.signal(ended.pid(), ticks, SIGTERM));
    EXPECT_FALSE(signaller.signal(listener.pid(), forged, SIGTERM));
    // Zero stands for a start time that could not be read. It must not act as a wildcard.
    EXPECT_FALSE(signaller.signal(listener.pid(), 0, SIGTERM));
    EXPECT_FALSE(listener.process().wait(0.2).has_value()) << "still running";

    EXPECT_TRUE(signaller.signal(listener.pid(), ticks, SIGTERM));
    const auto status = listener.process().wait(5);
    ASSERT_TRUE(status && WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), SIGTERM);
}

TEST(ProcessActions, KillAllSignalsEachVisibleDevelopmentProcessOnce) {
    struct Case {
        std::string search;
        // Pairs of pid and signal number, sorted by pid. Pid 100 owns two rows but may appear
        // once.
        std::vector<std::pair<int32_t, int>> sent;
        std::vector<std::string> left;
    };
    const int32_t self = 555;
    const std::vector<Case> cases = {
        {"", {{100, 15}, {13000, 15}}, {"200-9000", "555-7000"}},
        // Only visible rows choose the targets; every row of a target goes, hidden or not.
        {":3000", {{100, 15}}, {"13000-8080", "200-9000", "555-7000"}},
        {"9000", {}, {"100-3000", "100-3001", "13000-8080", "200-9000", "555-7000"}},
    };
    for (const auto& c : cases) {
        FakeMachine machine;
        auto d = machine.dependencies();
        // Row 555 counts as a development process too, so only the match with the application's
        // own pid spares it.
        d.appPID = self;
        TarnwickViewModel model(d);
        // The rows are set directly, with no scan. Pid 13000 contains the digits 3000, so the
        // search ":3000" also shows that the colon form matches ports and not pids. Port 9000
        // belongs to the one row not marked as development, so that search finds a row but no
        // target.
        model.navigation().setProcesses({row(100, 3000), row(100, 3001), row(555, 7000),
                                         row(13000, 8080), row(200, 9000, false)});
        model.navigation().setSearchText(c.search);
        model.navigation().setIsConfirmingKillAll(true);
        QSignalSpy closeRequests(&model, &TarnwickViewModel::closePopoverRequested);

        model.actions().killAllVisibleDevServers();
        auto sent = machine.signaller->sent;
        // The order of signalling is not part of the contract, so both lists are sorted. The row
        // ids sort as text, which puts "13000-8080" before "200-9000".
        std::sort(sent.begin(), sent.end());
        EXPECT_EQ(sent, c.sent) << c.search;
        auto left = ids(model.navigation().processes());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left) << c.search;
        // The confirmation is cleared even in the case that signals nothing.
        EXPECT_FALSE(model.navigation().isConfirmingKillAll()) << c.search;
        EXPECT_EQ(closeRequests.count(), 0) << "kills never close the panel";
    }
}

TEST(ProcessActions, OpenInBrowserProbesTheSchemeAndClosesWhenAsked) {
    TempDir folder;
    TlsServer tls(folder.str());
    ASSERT_TRUE(tls.ready());
    Listener plain({freePort()});
    ASSERT_TRUE(plain.ready());
    struct Case {
        uint16_t port;
        bool closeAfterAction;
        std::string url;
    };
    const std::vector<Case> cases = {
        {tls.port(), true, "https://localhost:" + std::to_string(tls.port())},
        {plain.ports()[0], false, "http://localhost:" + std::to_string(plain.ports()[0])},
    };
    for (const auto& c : cases) {
        FakeMachine machine;
        auto d = machine.dependencies();
        // The real probe contacts the two local servers, so the scheme in the URL comes from how
        // each one answers and not from its port number.
        d.system.schemeProbe = LocalServerProbe::scheme;
        TarnwickViewModel model(d);
        model.settings().setClosePopoverAfterAction(c.closeAfterAction);
        QSignalSpy closeRequests(&model, &TarnwickViewModel::closePopoverRequested);
        model.actions().openInBrowser(c.port);
        EXPECT_TRUE(machine.opener->urls.empty()) << "the probe runs off the caller's thread";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !machine.opener->urls.empty(); }, kWaitMs));
        EXPECT_EQ(machine.opener->urls, std::vector<std::string>{c.url});
        // The reply that opened the address has also asked to close, or never will.
        EXPECT_EQ(closeRequests.count(), c.closeAfterAction ? 1 : 0);
    }

    // A port that is no port opens nothing, and still asks to close.
    FakeMachine machine;
    TarnwickViewModel model(machine.dependencies());
    QSignalSpy closeRequests(&model, &TarnwickViewModel::closePopoverRequested);
    // 70000 lies above 65535, the highest TCP port. The close request is awaited first, since it
    // marks the end of the action and gives the empty URL list its meaning.
    model.actions().openInBrowser(70000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closeRequests.count() == 1; }, kWaitMs));
    EXPECT_TRUE(machine.opener->urls.empty());
}

TEST(ProcessActions, QuittingDoesNotWaitForAProbeAndDropsItsAnswer) {
    // A probe that answers only when the test lets it, long after the model is gone.
    auto release = std::make_shared<std::promise<void>>();
    // Held through a shared pointer because the probe runs on another thread and writes to it
    // after the model is destroyed.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    // Once the model has gone, the probe's copy in the queued work is the only holder of
    // `inFlight`: when it expires, the work has ended and any reply it made is posted.
    auto inFlight = std::make_shared<int>(0);
    const std::weak_ptr<int> work = inFlight;
    FakeMachine machine;
    auto d = machine.dependencies();
    // A shared future can be copied along with the callable, which a plain future would prevent.
    // `inFlight` is moved in so that the test keeps no strong reference of its own.
    d.system.schemeProbe = [released = release->get_future().share(), answered,
                            inFlight = std::move(inFlight)](int64_t, double) {
        // The time limit lets the worker finish if a failed assertion leaves the test before the
        // promise is set.
        released.wait_for(std::chrono::seconds(30));
        *answered = true;
        return std::string("https");
    };
    auto model = std::make_unique<TarnwickViewModel>(d);
    // `d` still holds a copy of the probe and with it `inFlight`. Unless it is dropped here,
    // `work` would never expire.
    d.system.schemeProbe = nullptr;
    model->actions().openInBrowser(3000);
    model.reset();
    // The promise is still unset, so a destructor that waited would have returned only after the
    // probe's time limit, with the flag already true.
    EXPECT_FALSE(*answered) << "the destructor waited for the probe";
    release->set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered->load(); }, kWaitMs));
    // The flag is set before the probe returns, so it alone does not show that the reply has been
    // posted. Expiry does.
    ASSERT_TRUE(QTest::qWaitFor([&] { return work.expired(); }, kWaitMs));
    // Delivers a reply that may be queued. Without this the check below would pass even if a late
    // answer could still open the URL.
    QCoreApplication::processEvents();
    EXPECT_TRUE(machine.opener->urls.empty());
}

TEST(ProcessActions, OpensTheUrlThroughXdgOpenAndTheBrowserVariable) {
    TempDir folder;
    RecordingBrowser browser(folder);
    Listener plain({freePort()});
    ASSERT_TRUE(plain.ready());

    FakeMachine machine;
    auto d = machine.dependencies();
    d.system.schemeProbe = LocalServerProbe::scheme;
    // Replaces the recording fake with the real opener, so the URL travels through the desktop's
    // command to the browser set up above.
    d.system.urlOpener = std::make_shared<XdgUrlOpener>();
    TarnwickViewModel model(d);
    model.actions().openInBrowser(plain.ports()[0]);
    // The probe's answer comes back through the event loop, which qWaitFor turns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !browser.opened().empty(); }, kWaitMs));
    EXPECT_EQ(browser.waitFor(1), "http://localhost:" + std::to_string(plain.ports()[0]) + "\n");
}

TEST(ProcessActions, ShowTerminalHandsOverTheRowsHost) {
    for (const bool close : {true, false}) {
        FakeMachine machine;
        TarnwickViewModel model(machine.dependencies());
        model.settings().setClosePopoverAfterAction(close);
        QSignalSpy closeRequests(&model, &TarnwickViewModel::closePopoverRequested);
        auto r = row(42, 3000);
        r.terminal = {TerminalKind::iterm, "pts/4"};
        r.cwd = "/home/dev/shop";
        // The model's own list is empty here, so kind, tty, folder and pid can only come from the
        // row passed in.
        model.actions().showTerminal(r);
        const auto focused = machine.focusesOnce(1);
        ASSERT_EQ(focused.size(), 1u);
        EXPECT_EQ(focused[0].kind, TerminalKind::iterm);
        EXPECT_EQ(focused[0].tty, "pts/4");
        EXPECT_EQ(focused[0].cwd, "/home/dev/shop");
        EXPECT_EQ(focused[0].pid, 42);
        EXPECT_EQ(closeRequests.count(), close ? 1 : 0);
    }
}

} // namespace
} // namespace tarnwick
