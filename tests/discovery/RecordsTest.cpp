/*
 * Pins down the value semantics of the discovery records: text forms, equality, hashing, row
 * identity and uptime. Most PortProcess checks start from the row built by row() and change one
 * thing at a time, so a failure points to a single field. Equality and hash are tested together
 * because the unordered containers need equal values to hash alike.
 */
#include "discovery/ListeningPort.hpp"
#include "discovery/PortProcess.hpp"
#include "discovery/TerminalInfo.hpp"
#include "discovery/TerminalKind.hpp"

#include <gtest/gtest.h>
#include <unordered_set>
#include <vector>

using namespace tarnwick;
using namespace std::chrono_literals;

namespace {

// The values are positional, so reordering the fields of PortProcess would shift them. The pid and
// port differ on purpose: a swapped id would read "80-81" instead of "81-80". startTicks is not
// set here.
PortProcess row() {
    return PortProcess{81,
                       80,
                       "node",
                       true,
                       "shop",
                       "/home/dev/shop",
                       {TerminalKind::iterm, "ttys003"},
                       SystemTime(1'700'000'000s),
                       12.5,
                       4096,
                       13.0};
}

// Matching is exact in case and spacing. Text that is not recognised gives nullopt, not
// TerminalKind::unknown, which has the raw value "Unknown" of its own.
TEST(Records, TerminalKindRawValues) {
    const std::vector<std::pair<std::string, std::optional<TerminalKind>>> cases = {
        {"iTerm2", TerminalKind::iterm},
        {"Terminal", TerminalKind::terminal},
        {"Cursor", TerminalKind::cursor},
        {"VS Code", TerminalKind::vscode},
        {"Unknown", TerminalKind::unknown},
        {"iterm2", std::nullopt},
        {"vs code", std::nullopt},
        {"VS Code ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, kind] : cases) {
        EXPECT_EQ(terminalKindFromRawValue(text), kind) << text;
        // Only recognised text has a way back, and it must return to the same spelling.
        if (kind) {
            EXPECT_EQ(rawValue(*kind), text);
        }
    }
    for (const auto kind : {TerminalKind::iterm, TerminalKind::terminal})
        EXPECT_TRUE(supportsTabFocus(kind));
    for (const auto kind : {TerminalKind::cursor, TerminalKind::vscode, TerminalKind::unknown})
        EXPECT_FALSE(supportsTabFocus(kind));
}

TEST(Records, TerminalInfoAbsentTtyDiffersFromEmpty) {
    const TerminalInfo absent{TerminalKind::terminal, std::nullopt};
    const TerminalInfo empty{TerminalKind::terminal, ""};
    EXPECT_NE(absent, empty);
    // A hash may collide by right, but this asks that the presence of the tty goes into it, so
    // that nullopt and "" do not fall together.
    EXPECT_NE(std::hash<TerminalInfo>{}(absent), std::hash<TerminalInfo>{}(empty));
    EXPECT_EQ(empty, (TerminalInfo{TerminalKind::terminal, ""}));
    EXPECT_NE(empty, (TerminalInfo{TerminalKind::iterm, ""}));
}

TEST(Records, PortProcessIdentityEqualityAndHash) {
    const PortProcess a = row();
    EXPECT_EQ(a.id(), "81-80");
    // The parentheses around the braces keep the preprocessor from splitting the initialiser at
    // its commas. A negative pid keeps its sign, giving "-1-0".
    EXPECT_EQ((PortProcess{-1, 0, "", false, "", {}, {}, {}, 0, 0, 0}).id(), "-1-0");

    // The id is built from pid and port alone, so a row keeps its identity while its measured
    // figures change.
    PortProcess busier = a;
    busier.cpuPercent = 99;
    EXPECT_EQ(busier.id(), a.id());
    EXPECT_NE(busier, a);

    // -0.0 equals 0.0 and must hash alike.
    PortProcess zero = a, negativeZero = a;
    zero.cpuPercent = 0.0;
    zero.energyImpact = 0.0;
    // The two zeros differ in their sign bit, so hashing the raw bytes would tell them apart
    // although == does not.
    negativeZero.cpuPercent = -0.0;
    negativeZero.energyImpact = -0.0;
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(std::hash<PortProcess>{}(zero), std::hash<PortProcess>{}(negativeZero));

    // Each optional is absent only when equal to absent.
    PortProcess noCwd = a, emptyCwd = a;
    noCwd.cwd.reset();
    emptyCwd.cwd = "";
    EXPECT_NE(noCwd, emptyCwd);
    EXPECT_NE(std::hash<PortProcess>{}(noCwd), std::hash<PortProcess>{}(emptyCwd));
    PortProcess noStart = a;
    noStart.startDate.reset();
    EXPECT_NE(noStart, a);

    // Every field but the internal start ticks counts.
    PortProcess ticked = a;
    ticked.startTicks = 12345;
    EXPECT_EQ(ticked, a);
    EXPECT_EQ(std::hash<PortProcess>{}(ticked), std::hash<PortProcess>{}(a));
    // One entry per compared field, in the order row() fills them, so that "field 7" in a failure
    // message means the terminal. A new field that counts in equality needs an entry here too.
    const std::vector<void (*)(PortProcess&)> changes = {
        [](PortProcess& p) { p.pid = 82; },
        [](PortProcess& p) { p.port = 81; },
        [](PortProcess& p) { p.command = "nodes"; },
        [](PortProcess& p) { p.isDevelopmentProcess = false; },
        [](PortProcess& p) { p.displayName = "shops"; },
        [](PortProcess& p) { p.cwd = "/"; },
        [](PortProcess& p) { p.terminal.tty = "ttys004"; },
        [](PortProcess& p) { p.startDate = SystemTime(1s); },
        [](PortProcess& p) { p.cpuPercent = 1; },
        [](PortProcess& p) { p.memoryBytes = 1; },
        [](PortProcess& p) { p.energyImpact = 1; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        PortProcess changed = a;
        changes[i](changed);
        EXPECT_NE(changed, a) << "field " << i + 1;
    }

    // The first two elements are equal and collapse into one, while busier shares their id but
    // differs in cpuPercent, which leaves two.
    const std::unordered_set<PortProcess> set{a, row(), busier};
    EXPECT_EQ(set.size(), 2u);

    const ListeningPort port{81, "node", 80};
    EXPECT_EQ(port, (ListeningPort{81, "node", 80}));
    EXPECT_NE(port, (ListeningPort{81, "nodes", 80}));
    EXPECT_EQ(std::hash<ListeningPort>{}(port),
              std::hash<ListeningPort>{}(ListeningPort{81, "node", 80}));
}

TEST(Records, Uptime) {
    const SystemTime now = SystemTime(1'700'000'100s);
    struct Case {
        std::optional<SystemTime> start;
        std::optional<double> uptime;
    };
    // The first row gives 1,700,000,100 - 1,700,000,000 = 100 seconds. A start 60 seconds ahead of
    // now gives 0 instead of -60, and an unknown start gives no uptime instead of 0.
    const std::vector<Case> cases = {
        {SystemTime(1'700'000'000s), 100.0},
        {now, 0.0},
        {now + 60s, 0.0}, // in the future
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        PortProcess p = row();
        p.startDate = c.start;
        EXPECT_EQ(p.uptime(now), c.uptime);
    }
}

} // namespace
