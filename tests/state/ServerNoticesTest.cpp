/*
 * Feeds hand-written scans with hand-written times to ServerNotices and compares the texts that
 * come back, so no clock, event loop or real process takes part. Most cases go through run(),
 * which reports Tarnwick's own kills and then hands over the scan, step by step. One ServerNotices
 * object must see the steps of a case in order, since a scan is judged against the ones before it.
 * The last test checks the stop keys that tie a kill to one process or container.
 */
#include "state/ServerNotices.hpp"
#include "state/StopKey.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using std::chrono::seconds;

// Time 0 of the tests. Starts and scans are whole seconds from here, so uptimes come out exact.
const SystemTime kEpoch = SystemTime(seconds(1'700'000'000));

// Plain seconds, cut to a whole number, let the expected texts show which uptime was used: 8040
// gives "8040s". No uptime gives "--".
std::string words(std::optional<double> s) {
    return s ? std::to_string(int64_t(*s)) + "s" : "--";
}

// `startedAt` counts in seconds from kEpoch; a negative one is a server that was up before the
// first scan.
PortProcess server(int32_t pid, int64_t port, std::string name, double startedAt,
                   bool development = true) {
    PortProcess row;
    row.pid = pid;
    row.port = port;
    row.displayName = std::move(name);
    row.command = "node";
    row.isDevelopmentProcess = development;
    // Ties the start to the pid, so different pids never share a stop key: pid 10 starts at tick
    // 1000.
    row.startTicks = uint64_t(pid) * 100;
    row.startDate = kEpoch + seconds(int64_t(startedAt));
    return row;
}

// A run of scans: each step gives the rows of a scan at a time, and what Tarnwick stopped
// before it; the notices that step yields are compared with the expected summaries.
struct Step {
    double at;
    std::vector<PortProcess> rows;
    std::vector<std::string> summaries;
    std::vector<std::string> stoppedByTarnwick{};
};

// Gives one list for each step, empty ones included, so a comparison also pins down which scan
// told the news.
std::vector<std::vector<std::string>> run(ServerNotices& notices, const std::vector<Step>& steps) {
    std::vector<std::vector<std::string>> told;
    for (const auto& step : steps) {
        // Kills are reported before the scan of the same step, because a scan that misses the row
        // must already know of them.
        for (const auto& key : step.stoppedByTarnwick)
            notices.stoppedByTarnwick(key, step.at);
        std::vector<std::string> summaries;
        for (const auto& notice :
             notices.scanned(step.rows, step.at, kEpoch + seconds(int64_t(step.at))))
            summaries.push_back(notice.summary);
        told.push_back(summaries);
    }
    return told;
}

TEST(ServerNotices, TellsOfTheServersThatWentAwayOnTheirOwn) {
    const auto store = server(10, 3000, "storefront", -8040); // up 2h 14m at the start
    const auto vite = server(11, 5173, "vite", 0);
    const auto brief = server(12, 8000, "brief", 2);
    // Up 100 s at the first scan, so its uptime is no reason for silence; only the development
    // flag is.
    const auto shell = server(13, 9000, "postgres", -100, false);
    const auto twoPorts = server(14, 4000, "api", -600);
    // Same pid, one tick later: the key is pid:10@1001 where the first process has pid:10@1000.
    auto restartedOnThePid = store;
    restartedOnThePid.startTicks += 1;
    // The copy keeps pid and start, so the two rows are one process with two ports.
    auto secondPort = twoPorts;
    secondPort.port = 4001;
    struct Case {
        std::string label;
        std::vector<Step> steps;
    };
    // The uptime told is the one at the last scan that listed the server, not at the scan that
    // missed it: "storefront" is listed at 0 and missed at 10, yet reads 8040s. "brief" starts at
    // 2, so a last listing at 2 makes it 0 s old and one at 12 makes it 10 s. In the last case the
    // kill is 80 s old when the row goes, past its minute.
    const std::vector<Case> cases = {
        {"a long-running server that exits",
         {{0, {store}, {}}, {10, {}, {"storefront stopped \u2014 port 3000, after 8040s"}}}},
        {"the first scan only learns, and starts are off by default",
         {{0, {store}, {}}, {10, {store, vite}, {}}}},
        {"a server up less than ten seconds when last listed is no news",
         {{0, {store}, {}}, {2, {store, brief}, {}}, {11, {store}, {}}}},
        {"one up ten seconds is",
         {{0, {store}, {}},
          {2, {store, brief}, {}},
          {12, {store, brief}, {}},
          {20, {store}, {"brief stopped \u2014 port 8000, after 10s"}}}},
        {"what is not a development server never notifies", {{0, {shell}, {}}, {20, {}, {}}}},
        {"a process on two ports is one notice naming both",
         {{0, {twoPorts, secondPort}, {}},
          {10, {}, {"api stopped \u2014 ports 4000, 4001, after 600s"}}}},
        {"a process that still holds one of its ports has not stopped",
         {{0, {twoPorts, secondPort}, {}}, {10, {secondPort}, {}}}},
        {"what a kill of Tarnwick's stopped is no news, even scans later",
         {{0, {store, vite}, {}}, {10, {store, vite}, {}, {stopKey(store)}}, {20, {vite}, {}}}},
        {"a kill speaks only for the process it stopped, not for one on the pid later",
         {{0, {store}, {}, {stopKey(restartedOnThePid)}},
          {10, {}, {"storefront stopped \u2014 port 3000, after 8040s"}}}},
        {"a kill's word lapses after a minute",
         {{0, {store}, {}, {stopKey(store)}},
          {70, {store}, {}},
          {80, {}, {"storefront stopped \u2014 port 3000, after 8110s"}}}},
    };
    for (const auto& c : cases) {
        // A new object for each case, so no learned rows or kills carry over.
        ServerNotices notices({.uptimeWords = words});
        std::vector<std::vector<std::string>> expected;
        for (const auto& step : c.steps)
            expected.push_back(step.summaries);
        EXPECT_EQ(run(notices, c.steps), expected) << c.label;
    }
}

TEST(ServerNotices, AWatcherRestartingAServerIsToldOnceEveryThirtySecondsUnderOneName) {
    ServerNotices notices({.uptimeWords = words});
    notices.notifyWhenStarted = true;
    // The empty first scan uses up the one that only learns; the server at 10 then counts as a
    // start.
    std::vector<Step> steps = {{0, {}, {}}};
    // Every ten seconds a new process of the same server, up for twenty seconds each time.
    std::vector<std::string> servers;
    for (int i = 0; i < 8; ++i) {
        // Starting 20 s before its scan, each process is past the ten-second limit when the next
        // one replaces it.
        const double at = 10.0 + 10 * i;
        steps.push_back({at, {server(100 + i, 3000, "storefront", at - 20)}, {}});
    }
    // One entry a scan, so entries 1, 4 and 7 are the scans at 10, 40 and 70.
    std::vector<size_t> counts;
    for (const auto& step : steps) {
        const auto told = notices.scanned(step.rows, step.at, kEpoch + seconds(int64_t(step.at)));
        counts.push_back(told.size());
        for (const auto& notice : told)
            servers.push_back(notice.server);
    }
    // At 10 it starts; 20 to 80 each scan has a stop and a start, one notice per 30 s.
    EXPECT_EQ(counts, (std::vector<size_t>{0, 1, 0, 0, 1, 0, 0, 1, 0}));
    // The name is made of display name and port, without the pid, and so stays the same across
    // restarts.
    EXPECT_EQ(servers, (std::vector<std::string>(3, "storefront:3000")));
}

TEST(ServerNotices, TellsOfANewServerWhenAsked) {
    ServerNotices notices({.uptimeWords = words});
    notices.notifyWhenStarted = true;
    notices.notifyWhenStopped = false;
    const auto store = server(10, 3000, "storefront", -100);
    const auto vite = server(11, 5173, "vite", 5);
    EXPECT_TRUE(notices.scanned({store}, 0, kEpoch).empty());
    const auto told = notices.scanned({store, vite}, 10, kEpoch + seconds(10));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, ServerNotice::Kind::started);
    EXPECT_EQ(told[0].summary, "vite is listening on 5173");
    EXPECT_EQ(told[0].row.pid, 11);
    EXPECT_TRUE(notices.scanned({store}, 20, kEpoch + seconds(20)).empty()) << "stops are off";
}

// The line break and U+202E, which reverses the reading direction, could make a name pass for
// other text. Each becomes one U+FFFD.
TEST(ServerNotices, NamesAreMadeSafeToShow) {
    EXPECT_EQ(ServerNotices::stoppedSummary("evil\n\u202Ename", {3000}, "5m"),
              "evil\uFFFD\uFFFDname stopped \u2014 port 3000, after 5m");
}

TEST(StopKey, NamesAProcessByItsStartAndAContainerByItsEngine) {
    auto row = server(4242, 3000, "x", 0);
    EXPECT_EQ(stopKey(row), "pid:4242@424200");
    // The row keeps its pid, but once a container is set the key is built from engine and id
    // instead.
    row.container =
        ContainerInfo{.id = "0123abcd", .name = "web", .image = "node", .engine = "docker"};
    EXPECT_EQ(stopKey(row), "container:docker/0123abcd");

    // A pid key needs digits on both sides of the @ and nothing after them. A container key needs
    // a lower-case engine name, and an id that cannot climb a path.
    const std::vector<std::pair<std::string, bool>> parsed = {
        {"pid:4242@424200", true},
        {"container:docker/0123abcd", true},
        {"pid:4242", false},
        {"pid:@1", false},
        {"pid:12a@1", false},
        {"pid:1@1 extra", false},
        {"container:docker/../../x", false},
        {"container:/abc", false},
        {"container:Docker/abc", false},
        {"", false},
    };
    for (const auto& [text, valid] : parsed)
        EXPECT_EQ(parseStopKey(text).has_value(), valid) << text;
}

} // namespace
} // namespace tarnwick
