/*
 * Checks how the program hosting a server's terminal is recognised from the names in the server's
 * parent chain, and how the terminal itself is named. A case lists the chain from the server
 * upwards, tableFor turns it into a fake process table, and detectTerminal starts from pid 100.
 * The kind comes from the first name that matches and the terminal name from the server's own
 * device. Without a match, a named device still gives the plain terminal kind, and without one the
 * result is unknown.
 */
#include "terminal/TerminalDetection.hpp"

#include "tests/support/FakeProcessTable.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using testing::FakeProcessTable;

// A chain of processes from the server (pid 100) upwards; the last one's parent is the
// launch daemon, pid 1.
struct Link {
    // Compared without regard to case and, for most hosts, as part of a longer name.
    std::string name;
    bool answersBsd = true;
    bool answersTable = true;
};

struct DetectionCase {
    std::string label;
    std::vector<Link> chain;
    uint64_t serverDevice; // 0: no controlling terminal
    TerminalInfo expected;
};

constexpr int32_t kServer = 100;
// Major 136 and minor 4, which makes 0x8804.
constexpr uint64_t kPts4 = (136u << 8) | 4u;
// Thirty-two one bits in a 64-bit value. It differs from a 64-bit value of all ones, so a
// comparison with that would miss it.
constexpr uint64_t kNoDevice32 = 0xFFFFFFFF;

// Names just two devices, so a server on minor 7 has a device number but no terminal name.
FakeProcessTable tableFor(const DetectionCase& c) {
    FakeProcessTable table;
    table.devices[kPts4] = "pts/4";
    // A device lookup that would answer even for "no device" must never be asked.
    table.devices[kNoDevice32] = "pts/9";
    for (size_t i = 0; i < c.chain.size(); ++i) {
        // A chain of three becomes pids 100, 101 and 102, and 102 gets parent 1.
        const int32_t pid = kServer + static_cast<int32_t>(i);
        // The whole session shares the server's terminal; the host has none.
        auto& p = table.add(pid, c.chain[i].name, i + 1 < c.chain.size() ? pid + 1 : 1,
                            i == 0 ? c.serverDevice : 0);
        // With both flags off the process does not answer, while its child still points to it.
        // That is how a case breaks a chain in the middle.
        p.answersBsd = c.chain[i].answersBsd;
        p.answersTable = c.chain[i].answersTable;
    }
    return table;
}

// The length must be at least 1, since 0 would wrap around in the subtraction. longChain(40,
// "iTerm2") puts 39 shells below iTerm2, which gets pid 139.
std::vector<Link> longChain(size_t length, const std::string& last) {
    std::vector<Link> chain(length - 1, Link{"sh"});
    chain.push_back(Link{last});
    return chain;
}

// Makes a record without entering it in the table under test, so that a test can place it under a
// pid of its choice. It is returned by value because the scratch table ends with this function.
FakeProcessTable::Process process(int32_t parent, std::string name, uint64_t device) {
    FakeProcessTable scratch;
    return scratch.add(0, std::move(name), parent, device);
}

const TerminalInfo kTerminalPts4{TerminalKind::terminal, "pts/4"};
const TerminalInfo kUnknown{TerminalKind::unknown, std::nullopt};

TEST(TerminalDetection, DecidesTheHostFromTheChain) {
    // Several cases fix an order or a limit. "iTermTerminal" fits two kinds and iterm wins, and
    // cursor wins over the code helper. "code" must be the whole name, or codex would match. The
    // walk covers 40 processes including the server, so pid 139 counts and pid 140 does not. A
    // name of 124 letters followed by "iterm" keeps just "ite" after the cut at 127 bytes and
    // matches nothing.
    const std::vector<DetectionCase> cases = {
        {"iTerm2 above a shell and login",
         {{"node"}, {"zsh"}, {"login"}, {"iTerm2"}},
         kPts4,
         {TerminalKind::iterm, "pts/4"}},
        {"Code Helper with a role",
         {{"node"}, {"zsh"}, {"Code Helper (Renderer)"}, {"Electron"}},
         kPts4,
         {TerminalKind::vscode, "pts/4"}},
        {"Cursor Helper",
         {{"node"}, {"bash"}, {"Cursor Helper"}},
         kPts4,
         {TerminalKind::cursor, "pts/4"}},
        {"Electron without a terminal",
         {{"node"}, {"Electron"}},
         0,
         {TerminalKind::vscode, std::nullopt}},
        {"exactly code", {{"node"}, {"bash"}, {"code"}}, kPts4, {TerminalKind::vscode, "pts/4"}},
        {"codex is not code", {{"node"}, {"codex"}}, kPts4, kTerminalPts4},
        {"codex without a terminal", {{"node"}, {"codex"}}, 0, kUnknown},
        {"upper-case names match",
         {{"node"}, {"GNOME-Terminal-Server"}},
         0,
         {TerminalKind::terminal, std::nullopt}},
        {"launch daemon reached with a terminal",
         {{"node"}, {"bash"}, {"sshd"}},
         kPts4,
         kTerminalPts4},
        {"launch daemon reached without one", {{"node"}, {"bash"}, {"sshd"}}, 0, kUnknown},
        {"iterm before terminal",
         {{"node"}, {"iTermTerminal"}},
         0,
         {TerminalKind::iterm, std::nullopt}},
        {"cursor before code helper",
         {{"node"}, {"Cursor Code Helper"}},
         0,
         {TerminalKind::cursor, std::nullopt}},
        {"the server itself is examined", {{"Electron"}}, 0, {TerminalKind::vscode, std::nullopt}},
        {"the 40th process still counts",
         longChain(40, "iTerm2"),
         kPts4,
         {TerminalKind::iterm, "pts/4"}},
        {"the 41st is never examined", longChain(41, "iTerm2"), kPts4, kTerminalPts4},
        {"a parent that does not answer ends the walk",
         {{"node"}, {"bash"}, {"ghost", false, false}, {"iTerm2"}},
         kPts4,
         kTerminalPts4},
        {"the process table stands in for the basic record",
         {{"node"}, {"iTerm2", false, true}},
         kPts4,
         {TerminalKind::iterm, "pts/4"}},
        {"a server that has exited", {{"node", false, false}, {"iTerm2"}}, kPts4, kUnknown},
        {"all ones is no device", {{"node"}, {"bash"}}, kNoDevice32, kUnknown},
        {"a device without a name", {{"node"}, {"bash"}}, (136u << 8) | 7u, kUnknown},
        {"a name cut at 127 bytes", {{"node"}, {std::string(124, 'x') + "iterm"}}, 0, kUnknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto table = tableFor(c);
        EXPECT_EQ(detectTerminal(table, kServer), c.expected);
    }
}

// The process is named iTerm2, so a walk would give the iterm kind. Getting the plain terminal
// kind shows that the name was not examined.
TEST(TerminalDetection, PidsBelowTwoGiveTheFallbackWithoutAWalk) {
    for (const int32_t pid : {0, 1}) {
        SCOPED_TRACE(pid);
        FakeProcessTable table;
        table.devices[kPts4] = "pts/4";
        // Placed in the map directly, under pid 0 or 1.
        table.processes[pid] = process(0, "iTerm2", kPts4);
        EXPECT_EQ(detectTerminal(table, pid), kTerminalPts4);
        // One query for the terminal device, none for a walk.
        EXPECT_EQ(table.bsdQueries[pid], 1);
        EXPECT_EQ(table.tableQueries[pid], 0);
    }
}

TEST(TerminalDetection, TerminalNamesAreDecodedLossily) {
    FakeProcessTable table;
    table.devices[kPts4] = std::string("pts/\xff", 5);
    // The explicit length is needed: without it the string would end at the leading zero byte and
    // be empty before the code under test saw it.
    table.devices[kPts4 + 1] = std::string("\0pts/5", 6);
    table.processes[kServer] = process(1, "node", kPts4);
    table.processes[kServer + 1] = process(1, "node", kPts4 + 1);
    // The invalid byte 0xFF is replaced by U+FFFD, whose UTF-8 form is EF BF BD.
    EXPECT_EQ(ttyName(table, kServer), "pts/\xEF\xBF\xBD");
    // A zero byte ends the name, so with one at the front nothing is left and there is no name.
    EXPECT_EQ(ttyName(table, kServer + 1), std::nullopt);
}

} // namespace
} // namespace tarnwick
