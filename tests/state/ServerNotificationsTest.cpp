/*
 * Attaches ServerNotifications to a view model over a fake machine, changes the scripted sockets,
 * scans, and checks what the recording notifier was shown. SetUp runs the scan that learns three
 * servers, so later scans bring news by differing from it. A stop is shown only after its terminal
 * pane has been read, so tests wait for stops, while starts are checked right after the scan.
 * RecordingNotifier::choose() plays the user's click and sends it back through the handler.
 */
#include "state/ServerNotifications.hpp"

#include "tests/support/FakeMachine.hpp"
#include "tests/support/ScopedEnvironment.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarnwick {
namespace {

using namespace testing;

class RecordingNotifier : public Notifier {
public:
    void show(const Notification& notification) override { shown.push_back(notification); }
    void setActionHandler(ActionHandler handler) override { handler_ = std::move(handler); }
    // Takes the server name and action id that a notification carried. Before a handler is set it
    // does nothing, as calling an empty std::function would throw.
    void choose(const std::string& server, const std::string& action) {
        if (handler_) handler_(server, action);
    }
    std::vector<Notification> shown;

private:
    ActionHandler handler_;
};

// Answers the same for any terminal. The colour codes and blank last lines are there to be
// stripped: the body shown is just the two lines of text.
class ScriptedPanes : public PaneReader {
public:
    std::optional<std::string> capture(const std::string& tty) override {
        // Several panes can be read at the same time, so the list needs the lock.
        std::lock_guard lock(mutex);
        asked.push_back(tty);
        return "\x1b[1mcompiled\x1b[0m\nError: EADDRINUSE\n\n";
    }
    std::mutex mutex;
    std::vector<std::string> asked;
};

// In order: the panes of one scan's stops are read side by side, so they may come in any.
std::vector<std::string> summaries(const RecordingNotifier& notifier) {
    std::vector<std::string> texts;
    for (const auto& shown : notifier.shown)
        texts.push_back(shown.summary);
    std::sort(texts.begin(), texts.end());
    return texts;
}

// The view model over a fake machine whose processes started long ago, so every stop counts.
class ServerNotificationsTest : public ::testing::Test {
protected:
    // The members are built before this runs, so `notifications` already exists when the first
    // scan comes in.
    void SetUp() override {
        machine.addProcess(10, "node", "/home/dev/shop");
        machine.addProcess(11, "node", "/home/dev/blog");
        machine.addProcess(12, "node", "/home/dev/api");
        machine.sockets->setPorts({{10, "node", 3000}, {11, "node", 4000}, {12, "node", 5000}});
        ASSERT_TRUE(scanOnce(model));
        ASSERT_EQ(model.navigation().processes().size(), 3u);
    }
    // A missing row throws, since a reference has no empty value to return.
    const PortProcess& rowAt(int64_t port) const {
        for (const auto& row : model.navigation().processes())
            if (row.port == port) return row;
        throw std::runtime_error("no row");
    }

    // The order of these members matters. HOME is set before the model is built, and in the
    // reverse order of destruction the notifications go before the model they refer to, and the
    // model before its machine.
    ScopedEnvironment home{"HOME", "/home/dev"};
    FakeMachine machine;
    TarnwickViewModel model{machine.dependencies()};
    std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
    std::shared_ptr<ScriptedPanes> panes = std::make_shared<ScriptedPanes>();
    // A fixed uptime text keeps the expected summaries free of the real clock.
    ServerNotifications notifications{
        model, {.notifier = notifier, .panes = panes, .uptimeWords = [](std::optional<double>) {
                    return std::string("ages");
                }}};
};

TEST_F(ServerNotificationsTest, AServerThatEndsOnItsOwnIsToldWithItsPanesLastLines) {
    // Only port 4000 goes; pid 11 stays in the fake process table. Losing its listening row is
    // what makes a server count as stopped.
    machine.sockets->setPorts({{10, "node", 3000}, {12, "node", 5000}});
    ASSERT_TRUE(scanOnce(model));
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier->shown.size() == 1; }, kWaitMs));
    const auto& shown = notifier->shown[0];
    EXPECT_EQ(shown.summary, "blog stopped \u2014 port 4000, after ages");
    EXPECT_EQ(shown.body, "compiled\nError: EADDRINUSE");
    EXPECT_EQ(shown.server, "blog:4000");
    EXPECT_EQ(shown.actions,
              (std::vector<std::pair<std::string, std::string>>{{"terminal", "Show terminal"}}));
    // The fake machine names a terminal after the pid, hence pts/11 for pid 11.
    EXPECT_EQ(panes->asked, std::vector<std::string>{"pts/11"});

    // "Show terminal" goes to the gone server's terminal, as the row's action would.
    notifier->choose("blog:4000", "terminal");
    // Focusing runs on a worker, so this waits for the first one to be recorded.
    const auto focused = machine.focusesOnce(1);
    ASSERT_EQ(focused.size(), 1u);
    EXPECT_EQ(focused[0].tty, "pts/11");
    EXPECT_EQ(focused[0].cwd, "/home/dev/blog");
    // No notice was given under this name, so the number of focuses has to stay at one.
    notifier->choose("nobody:1", "terminal");
    EXPECT_EQ(machine.focusesOnce(1).size(), 1u);
}

TEST_F(ServerNotificationsTest, WhatThePanelKillsIsNeverTold) {
    // The panel kills two; the third goes on its own in the same moment.
    model.actions().kill(rowAt(3000), false);
    model.actions().kill(rowAt(4000), true);
    // The fake signaller only records signals. The servers end when the test takes their sockets
    // away, and the kills have to come before the scan that sees it.
    machine.sockets->setPorts({});
    ASSERT_TRUE(scanOnce(model));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notifier->shown.empty(); }, kWaitMs));
    EXPECT_EQ(summaries(*notifier),
              std::vector<std::string>{"api stopped \u2014 port 5000, after ages"});

    // Kill-all takes the rows the search leaves; the one it leaves out ends on its own.
    machine.addProcess(13, "node", "/home/dev/next");
    machine.addProcess(14, "node", "/home/dev/docs");
    machine.sockets->setPorts({{13, "node", 6000}, {14, "node", 7000}});
    ASSERT_TRUE(scanOnce(model));
    // The search matches the folder of pid 13 only, so kill-all leaves "docs" on port 7000 alone.
    model.navigation().setSearchText("next");
    model.actions().killAllVisibleDevServers();
    machine.sockets->setPorts({});
    ASSERT_TRUE(scanOnce(model));
    // The notifier keeps what it was shown, so two means the earlier "api" and one new notice.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier->shown.size() == 2; }, kWaitMs));
    EXPECT_EQ(summaries(*notifier),
              (std::vector<std::string>{"api stopped \u2014 port 5000, after ages",
                                        "docs stopped \u2014 port 7000, after ages"}));
}

TEST_F(ServerNotificationsTest, WhatTheCommandLineSaysItStopsIsNeverTold) {
    ASSERT_TRUE(scanOnce(model));
    // Keys from outside must arrive before the scan that misses the rows. Pid 10 started at tick
    // 1010 in the fake table, so the first key fits and silences that stop.
    notifications.stoppedElsewhere({"pid:10@1010", "pid:11@999", "pid:12@1012 "});
    machine.sockets->setPorts({});
    ASSERT_TRUE(scanOnce(model));
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier->shown.size() == 2; }, kWaitMs));
    // The key for 11 names another start of the pid, the one for 12 is no key: those stops
    // are news.
    EXPECT_EQ(summaries(*notifier),
              (std::vector<std::string>{"api stopped \u2014 port 5000, after ages",
                                        "blog stopped \u2014 port 4000, after ages"}));
}

TEST_F(ServerNotificationsTest, ANewServerIsToldOnlyWhenAskedAndOpensAsTheRowWould) {
    ASSERT_TRUE(scanOnce(model));
    machine.addProcess(13, "node", "/home/dev/vite");
    machine.sockets->setPorts(
        {{10, "node", 3000}, {11, "node", 4000}, {12, "node", 5000}, {13, "node", 5173}});
    ASSERT_TRUE(scanOnce(model));
    EXPECT_TRUE(notifier->shown.empty()) << "off by default";

    // Port 5173 was learned while start notices were off, so turning them on now doesn't bring it
    // up later.
    model.settings().setNotifyWhenServerStarts(true);
    model.settings().setNotifyWhenServerStops(false);
    machine.addProcess(14, "node", "/home/dev/docs");
    // Three servers go in the same scan as "docs" comes. The single summary below therefore also
    // shows that stop notices are off.
    machine.sockets->setPorts({{13, "node", 5173}, {14, "node", 8080}});
    ASSERT_TRUE(scanOnce(model));
    ASSERT_EQ(summaries(*notifier), std::vector<std::string>{"docs is listening on 8080"});
    EXPECT_EQ(notifier->shown[0].actions,
              (std::vector<std::pair<std::string, std::string>>{{"open", "Open"}}));
    notifier->choose("docs:8080", "open");
    // The address is opened after the click returns, so wait for it. Its scheme is the "http" that
    // the fake probe answers.
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.opener->urls.size() == 1; }, kWaitMs));
    EXPECT_EQ(machine.opener->urls[0], "http://localhost:8080");
}

} // namespace
} // namespace tarnwick
