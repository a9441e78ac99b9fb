/*
 * Checks detectWatcher on invented parent chains that begin at the server, pid 100. The first test
 * turns each row into a FakeProcessTable and compares the watcher found, its start ticks included.
 * The second uses a table whose process changes its start once its command line has been read, so
 * the order of reads inside detectWatcher decides the result. The expected values rest on the fake
 * giving a process a start of its pid plus 1000, as 1102 for pid 102.
 */
#include "terminal/WatcherDetection.hpp"

#include "tests/support/FakeProcessTable.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using testing::FakeProcessTable;
using Arguments = std::vector<std::string>;

// One process of a chain from the server (pid 100) upwards; the last one's parent is init.
struct Link {
    std::string name;
    // Empty means the command line cannot be read, which is not the same as a process with no
    // arguments.
    std::optional<Arguments> arguments;
    bool answersBsd = true;
};

TEST(WatcherDetection, FindsTheNearestWatcherBelowTheShellOrHost) {
    struct Case {
        std::string label;
        std::vector<Link> chain;
        std::optional<WatcherInfo> expected;
    };
    const Link server{"node", Arguments{"node", "server.js"}};
    const Link nodemon{"node", Arguments{"node", "/usr/bin/nodemon", "server.js"}};
    const Link shell{"bash", Arguments{"-bash"}};
    // Position gives the pid: in the first row sh is 101, nodemon 102 and bash 103. That sh runs a
    // command with -c and is passed over, while a bare login shell, or one that cannot be read,
    // ends the search.
    const std::vector<Case> cases = {
        {"through the shell nodemon starts it with",
         {server, {"sh", Arguments{"sh", "-c", "node server.js"}}, nodemon, shell},
         WatcherInfo{102, 1102, "nodemon"}},
        {"the nearest of two",
         {server, nodemon, {"npm run dev", Arguments{"npm run dev"}}, shell},
         WatcherInfo{101, 1101, "nodemon"}},
        {"past a process whose command line cannot be read",
         {server, {"node", std::nullopt}, {"npm run dev", Arguments{"npm run dev"}}},
         WatcherInfo{102, 1102, "npm run dev"}},
        {"the server itself does not count", {nodemon, shell}, std::nullopt},
        {"not above the user's shell", {server, shell, nodemon}, std::nullopt},
        {"not above a shell whose command line cannot be read",
         {server, {"zsh", std::nullopt}, nodemon},
         std::nullopt},
        {"not above the editor's terminal host",
         {server, {"code", Arguments{"code"}}, nodemon},
         std::nullopt},
        {"not without a start to check a kill against",
         {server, {"node", Arguments{"nodemon"}, false}},
         std::nullopt},
        {"none at all", {server, shell, {"gnome-terminal-server", std::nullopt}}, std::nullopt},
    };
    for (const auto& c : cases) {
        FakeProcessTable table;
        for (size_t i = 0; i < c.chain.size(); ++i) {
            const int32_t pid = 100 + static_cast<int32_t>(i);
            auto& p = table.add(pid, c.chain[i].name, i + 1 < c.chain.size() ? pid + 1 : 1);
            p.arguments = c.chain[i].arguments;
            p.answersBsd = c.chain[i].answersBsd;
        }
        const auto found = detectWatcher(table, 100);
        EXPECT_EQ(found, c.expected) << c.label;
        // Both must hold a value before they are dereferenced; if only one does, the comparison
        // above has already failed the row.
        if (found && c.expected) {
            EXPECT_EQ(found->startTicks, c.expected->startTicks) << c.label;
        }
    }
}

// A watcher that ends while its command line is read, its pid taken at once by another
// process: the start read after the command line tells them apart.
class PidReusedWhileRead : public FakeProcessTable {
public:
    // Once the command line has been read the start moves by one tick, here from 1101 to 1102, as
    // if a new process held the pid.
    std::optional<BsdInfo> bsdInfo(int32_t pid) const override {
        auto info = FakeProcessTable::bsdInfo(pid);
        if (info && pid == reused && argumentsRead) info->startTicks += 1;
        return info;
    }
    std::optional<std::vector<std::string>> arguments(int32_t pid) const override {
        if (pid == reused) argumentsRead = true;
        return FakeProcessTable::arguments(pid);
    }
    // Zero matches no pid in the test, so the table acts as the plain fake until this is set.
    int32_t reused = 0;
    // Mutable because the const override of arguments() has to note the read.
    mutable bool argumentsRead = false;
};

TEST(WatcherDetection, APidReusedWhileItsCommandLineIsReadIsNoWatcher) {
    // The false pass is the control: the same chain does yield a watcher, so the empty result of
    // the other pass comes from the reuse alone.
    for (const bool reusedMidRead : {false, true}) {
        PidReusedWhileRead table;
        table.add(100, "node", 101).arguments = Arguments{"node", "server.js"};
        table.add(101, "node", 102).arguments = Arguments{"node", "/usr/bin/nodemon", "server.js"};
        table.add(102, "bash", 1).arguments = Arguments{"-bash"};
        if (reusedMidRead) table.reused = 101;
        const auto found = detectWatcher(table, 100);
        if (reusedMidRead) {
            EXPECT_EQ(found, std::nullopt) << "its start would vouch for the other process";
        } else {
            ASSERT_NE(found, std::nullopt);
            EXPECT_EQ(found->startTicks, 1101u);
        }
    }
}

} // namespace
} // namespace tarnwick
