/*
 * Checks the list's navigation: searching, the selected row, the two kill confirmations and the
 * keys. Rows enter through setProcesses, the search text narrows them to visibleProcesses, and the
 * selection is an id that has to follow both. Key events go to handleKeyDown, which answers
 * whether it consumed the key and may change that state, send a signal, open an address, show a
 * terminal or ask for the popover to close. FakeMachine stands in for the system and records those
 * actions, so the tests read the outcome from it and from the model.
 */
#include "state/TarnwickViewModel.hpp"

#include "tests/support/FakeMachine.hpp"
#include "tests/support/RowIds.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace testing;

// The values fill PortProcess by position, so their order has to follow its members. The
// terminal's name is made from the pid, as in pts/100.
PortProcess row(int32_t pid, int64_t port, std::string command, std::string name,
                std::optional<std::string> cwd, TerminalKind kind, bool dev = true) {
    return PortProcess{pid,
                       port,
                       std::move(command),
                       dev,
                       std::move(name),
                       std::move(cwd),
                       {kind, "pts/" + std::to_string(pid)},
                       SystemTime{std::chrono::seconds(1'700'000'000)},
                       0,
                       0,
                       0};
}

// The rows are picked for their overlaps. Two of them share pid 100, so only pid and port together
// name a row. Pid 13000 contains the text 3000, which is also a port. The last row has no folder,
// no known terminal and a name whose capital lies outside ASCII.
std::vector<PortProcess> sampleRows() {
    return {row(100, 3000, "node", "shop", "/home/dev/shop", TerminalKind::iterm),
            row(100, 3001, "node", "shop", "/home/dev/shop", TerminalKind::iterm),
            row(13000, 8080, "node", "api", "/home/dev/api", TerminalKind::terminal),
            row(200, 9000, "Spotify", "ÄRGER", std::nullopt, TerminalKind::unknown, false)};
}

class NavigationTest : public ::testing::Test {
protected:
    // machine is declared before model because the model is built from its dependencies; both are
    // ready when this body runs.
    NavigationTest() { model.navigation().setProcesses(sampleRows()); }
    FakeMachine machine;
    TarnwickViewModel model{machine.dependencies()};
};

using Id = std::optional<std::string>;

TEST_F(NavigationTest, SearchMatchesEveryTermInPortPidNamesDirectoryAndHost) {
    struct Case {
        std::string search;
        std::vector<std::string> visible;
    };
    // The terms may come in any order, but each must match somewhere in the row. A leading colon
    // ties a term to the start of the port, so ":30" leaves out pid 13000 on port 8080. "iterm2"
    // matches the name of the terminal host, which the row holds only as a kind. Blank text shows
    // all rows here, whereas the desktop search finds none for it.
    const std::vector<Case> cases = {
        {"3000", {"100-3000", "13000-8080"}}, // port 3000 and pid 13000
        {":30", {"100-3000", "100-3001"}},
        {"node api", {"13000-8080"}},
        {"api node", {"13000-8080"}},
        {"SHOP", {"100-3000", "100-3001"}},
        {"iterm2", {"100-3000", "100-3001"}},
        {"unknown", {"200-9000"}},
        {"ärger", {"200-9000"}},                      // full Unicode lower-casing of the name
        {"shop\u00a0node", {"100-3000", "100-3001"}}, // a no-break space separates terms
        {"/home/dev/api", {"13000-8080"}},
        {" \t ", {"100-3000", "100-3001", "13000-8080", "200-9000"}},
        {"", {"100-3000", "100-3001", "13000-8080", "200-9000"}},
        {"nothing-like-this", {}},
    };
    // One model serves all cases, so each search must replace the one before it and not narrow its
    // result further.
    for (const auto& c : cases) {
        model.navigation().setSearchText(c.search);
        EXPECT_EQ(ids(model.navigation().visibleProcesses()), c.visible)
            << "search '" << c.search << "'";
    }
}

TEST_F(NavigationTest, SelectionFollowsSearchScansAndOpening) {
    // The last row is selected first, so that the jump to the top can be seen.
    model.navigation().setSelectedProcessID("200-9000");
    model.navigation().beginKeyboardNavigation();
    EXPECT_EQ(model.navigation().selectedProcessID(), Id("100-3000"))
        << "opening by shortcut starts at the first row";

    model.navigation().setSelectedProcessID("13000-8080");
    // Armed here to show that a new search text withdraws the question: the rows it was asked
    // about may no longer be the visible ones.
    model.navigation().setIsConfirmingKillAll(true);
    model.navigation().setSearchText("node");
    EXPECT_EQ(model.navigation().selectedProcessID(), Id("13000-8080"))
        << "a search that keeps the row keeps it";
    EXPECT_FALSE(model.navigation().isConfirmingKillAll());
    // The selected api row does not match "shop", so the selection cannot stay where the user
    // would not see it.
    model.navigation().setSearchText("shop");
    EXPECT_EQ(model.navigation().selectedProcessID(), Id("100-3000"))
        << "a hidden selection goes to the first row";
    // Cleared so that the api row is visible again and the next steps depend on the scan alone.
    model.navigation().setSearchText("");

    // A scan that drops the selected and the pending row.
    model.navigation().setSelectedProcessID("13000-8080");
    model.navigation().setPendingKillID("13000-8080");
    auto rows = sampleRows();
    // Index 2 is 13000-8080, the row that is both selected and waiting for its second k.
    rows.erase(rows.begin() + 2);
    model.navigation().setProcesses(rows);
    // Called after the new rows are set, since the selection is checked against them. A pending
    // kill has to go with its row: if the id came back later, a single k would otherwise kill it.
    model.navigation().syncSelection(false);
    EXPECT_EQ(model.navigation().selectedProcessID(), Id("100-3000"));
    EXPECT_EQ(model.navigation().pendingKillID(), Id());

    // Closing must drop the search and the focus, so that the next opening starts with the full
    // list and with keys that act on rows.
    model.navigation().setSearchText("shop");
    model.navigation().setIsSearchFieldFocused(true);
    model.menuDidClose();
    EXPECT_FALSE(model.navigation().keyboardNavigationActive());
    EXPECT_EQ(model.navigation().searchText(), "");
    EXPECT_FALSE(model.navigation().isSearchFieldFocused());
    EXPECT_EQ(model.navigation().selectedProcessID(), Id("100-3000"))
        << "closing keeps the selection";
}

TEST_F(NavigationTest, KeysMoveActArmAndBackOut) {
    constexpr uint64_t shift = 0x20000, command = KeyEvent::commandFlag,
                       control = KeyEvent::controlFlag;
    const KeyEvent down{KeyEvent::downArrow, 0, false, ""}, up{KeyEvent::upArrow, 0, false, ""};
    const KeyEvent escape{KeyEvent::escape, 0, false, "\x1b"};
    // Every letter carries the same key code, 31, so the handler has to go by the typed character
    // for o, t and k to act differently.
    auto letter = [](std::string c, uint64_t flags = 0, bool repeat = false) {
        return KeyEvent{31, flags, repeat, std::move(c)};
    };
    // A case is a starting state, one key and the state expected afterwards. The defaults describe
    // a key that is consumed and changes nothing, with the second row selected so that it can move
    // either way. The cases name just what differs, and designated initializers must keep the
    // order of the members.
    struct Case {
        std::string name;
        KeyEvent key = {};
        Id selected = "100-3001";
        Id pending = {};
        bool confirmingAll = false;
        bool searchFocused = false;
        bool navigating = true;
        bool emptyList = false;
        // What follows.
        bool consumed = true;
        Id selectedAfter = "100-3001";
        Id pendingAfter = {};
        bool confirmingAllAfter = false;
        // Counts requests beyond those that come with opening an address; these are added in the
        // check below.
        int closeRequests = 0;
        std::vector<std::pair<int32_t, int>> sent = {};
        size_t focused = 0;
        std::vector<std::string> opened = {};
    };
    // Killing takes two presses: the first k arms the selected row, the second sends signal 15,
    // SIGTERM, to its pid. A held k does neither, so keeping the key down cannot confirm by
    // itself. Arming a row withdraws the kill-all question, and moving withdraws both. Escape
    // undoes one step at a time: first the pending kill, then kill all, and only then does it ask
    // to close. Command and control combinations are left unconsumed, and so are letters and
    // arrows while the search field has the focus; escape still works there.
    const std::vector<Case> cases = {
        {.name = "down", .key = down, .selectedAfter = "13000-8080"},
        {.name = "up", .key = up, .selectedAfter = "100-3000"},
        {.name = "up on the first row",
         .key = up,
         .selected = "100-3000",
         .selectedAfter = "100-3000"},
        {.name = "down on the last row",
         .key = down,
         .selected = "200-9000",
         .selectedAfter = "200-9000"},
        {.name = "down with nothing selected",
         .key = down,
         .selected = Id(),
         .selectedAfter = "100-3000"},
        {.name = "repeated down",
         .key = {KeyEvent::downArrow, 0, true, ""},
         .selectedAfter = "13000-8080"},
        {.name = "moving disarms both confirmations",
         .key = down,
         .pending = "100-3001",
         .confirmingAll = true,
         .selectedAfter = "13000-8080"},
        {.name = "arrows on an empty list",
         .key = down,
         .pending = "100-3001",
         .emptyList = true,
         .pendingAfter = "100-3001"},
        {.name = "o opens", .key = letter("o"), .opened = {"http://localhost:3001"}},
        {.name = "shift-o opens", .key = letter("O", shift), .opened = {"http://localhost:3001"}},
        {.name = "command-o", .key = letter("o", command), .consumed = false},
        {.name = "control-k", .key = letter("k", control), .consumed = false},
        {.name = "command-down",
         .key = {KeyEvent::downArrow, command, false, ""},
         .consumed = false},
        {.name = "t shows the terminal", .key = letter("t"), .closeRequests = 1, .focused = 1},
        {.name = "k arms", .key = letter("k"), .confirmingAll = true, .pendingAfter = "100-3001"},
        {.name = "k again kills",
         .key = letter("k"),
         .pending = "100-3001",
         .selectedAfter = "100-3000",
         .sent = {{100, 15}}},
        {.name = "held k does nothing", .key = letter("k", 0, true)},
        {.name = "k on another row rearms",
         .key = letter("k"),
         .pending = "100-3000",
         .pendingAfter = "100-3001"},
        {.name = "return", .key = {36, 0, false, "\r"}, .consumed = false},
        {.name = "space", .key = {49, 0, false, " "}, .consumed = false},
        {.name = "another letter", .key = letter("x"), .consumed = false},
        {.name = "a key that types nothing", .key = {122, 0, false, ""}, .consumed = false},
        {.name = "escape clears a pending kill",
         .key = escape,
         .pending = "100-3001",
         .confirmingAll = true,
         .confirmingAllAfter = true},
        {.name = "escape hides kill all", .key = escape, .confirmingAll = true},
        {.name = "escape asks to close", .key = escape, .closeRequests = 1},
        {.name = "held escape",
         .key = {KeyEvent::escape, 0, true, "\x1b"},
         .pending = "100-3001",
         .pendingAfter = "100-3001"},
        {.name = "letters go to the search field",
         .key = letter("k"),
         .searchFocused = true,
         .consumed = false},
        {.name = "arrows go to the search field",
         .key = down,
         .searchFocused = true,
         .consumed = false},
        {.name = "escape in the search field",
         .key = escape,
         .pending = "100-3001",
         .searchFocused = true},
        {.name = "not navigating", .key = down, .navigating = false, .consumed = false},
    };
    for (const auto& c : cases) {
        // A machine and a model for each case, hiding those of the fixture, so that recorded
        // signals and addresses cannot run over into the next case.
        FakeMachine machine;
        TarnwickViewModel model(machine.dependencies());
        // Connected before the key is handled, as a spy counts only what is emitted after it
        // exists.
        QSignalSpy closeRequests(&model, &TarnwickViewModel::closePopoverRequested);
        model.navigation().setProcesses(c.emptyList ? std::vector<PortProcess>{} : sampleRows());
        // Comes after the rows and before the selection: it moves the selection to the first row
        // and would overwrite the one the case asks for.
        if (c.navigating) model.navigation().beginKeyboardNavigation();
        model.navigation().setSelectedProcessID(c.selected);
        model.navigation().setPendingKillID(c.pending);
        model.navigation().setIsConfirmingKillAll(c.confirmingAll);
        model.navigation().setIsSearchFieldFocused(c.searchFocused);

        EXPECT_EQ(model.navigation().handleKeyDown(c.key), c.consumed) << c.name;
        // Opening probes on a worker and comes back later.
        if (!c.opened.empty()) {
            // Waits for at least the expected number; the comparison further down then catches a
            // wrong or an extra address.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return machine.opener->urls.size() >= c.opened.size(); }, kWaitMs))
                << c.name;
        }
        EXPECT_EQ(model.navigation().selectedProcessID(), c.selectedAfter) << c.name;
        EXPECT_EQ(model.navigation().pendingKillID(), c.pendingAfter) << c.name;
        EXPECT_EQ(model.navigation().isConfirmingKillAll(), c.confirmingAllAfter) << c.name;
        EXPECT_EQ(machine.signaller->sent, c.sent) << c.name;
        EXPECT_EQ(machine.focusesOnce(c.focused).size(), c.focused) << c.name;
        EXPECT_EQ(machine.opener->urls, c.opened) << c.name;
        // Each opened address brings one close request of its own: "o opens" expects 0 + 1, "t
        // shows the terminal" 1 + 0.
        EXPECT_EQ(closeRequests.count(), c.closeRequests + static_cast<int>(c.opened.size()))
            << c.name;
    }
}

} // namespace
} // namespace tarnwick
