// The global shortcut and `tarnwick toggle` end to end: a key combination typed while another
// program has the focus opens the panel for the keyboard, on a real X server with a window
// manager and a tray host. Serial: the rows are the machine's servers.
#include "tests/e2e/TrayFixture.hpp"

namespace tarnwick::testing {
namespace {

class ShortcutEndToEnd : public TrayFixture {
protected:
    void SetUp() override {
        TrayFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        startServersAndTray();
    }

    // Presses the shortcut until the panel shows. Right after start the tray may not hold the
    // grab yet, and a press before it goes to the focused program; a probe grab of our own
    // could take the combination from the tray, so the press is only repeated.
    bool shortcutOpensThePanel() {
        for (int attempt = 0; attempt < 6; ++attempt) {
            if (!desktop_->xdotool({"key", "super+alt+p"})) return false;
            if (eventually([&] { return panelFrame().has_value(); }, std::chrono::seconds(3)))
                return true;
        }
        return false;
    }

    // The rows in the panel's order, each by its accessible name.
    static std::vector<std::string> rowNames(const AccessibleTree& tree) {
        std::vector<std::string> names;
        for (const int i : tree.findAll([](const AccessibleNode& node) {
                 return node.role != "label" && node.name.starts_with("Port ");
             }))
            names.push_back(tree[i].name);
        return names;
    }
    static std::optional<size_t> selectedRow(const AccessibleTree& tree) {
        const auto names = rowNames(tree);
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i].find(", selected") != std::string::npos) return i;
        return std::nullopt;
    }
    // The tree once the selection is on row `index`, and whether it came there.
    bool selectionReaches(size_t index, AccessibleTree& tree) const {
        tree = treeWhen([&](const AccessibleTree& t) { return selectedRow(t) == index; });
        return selectedRow(tree) == index;
    }
};

TEST_F(ShortcutEndToEnd, TheShortcutOpensThePanelForTheKeyboardOverAnotherProgram) {
    const auto xterm = program::findOnPath("xterm");
    if (!xterm) GTEST_SKIP() << "needs xterm to hold the focus";
    TestProcess terminal(
        {*xterm, "-geometry", "40x10+40+200"},
        {.newSession = true, .environment = desktop_->environment(), .errors = Errors::quiet});
    ASSERT_TRUE(eventually([&] { return XSession::activeWindowPid() == terminal.pid(); }, kLimit))
        << "the terminal never had the focus";

    ASSERT_TRUE(shortcutOpensThePanel()) << "the shortcut did not open the panel";
    AccessibleTree tree;
    EXPECT_TRUE(selectionReaches(0, tree)) << "the first row is not selected in\n" << tree.dump();
    ASSERT_GE(rowNames(tree).size(), 2u) << tree.dump();

    ASSERT_TRUE(desktop_->xdotool({"key", "Down"}));
    EXPECT_TRUE(selectionReaches(1, tree)) << "Down did not move the selection in\n" << tree.dump();
    ASSERT_TRUE(desktop_->xdotool({"key", "Up"}));
    EXPECT_TRUE(selectionReaches(0, tree)) << "Up did not move it back in\n" << tree.dump();

    ASSERT_TRUE(desktop_->xdotool({"key", "Escape"}));
    EXPECT_TRUE(waitForPanel(false)) << "Escape did not close the panel";

    // Pressed again it opens, and once more it closes.
    ASSERT_TRUE(desktop_->xdotool({"key", "super+alt+p"}));
    EXPECT_TRUE(waitForPanel(true)) << "the shortcut did not open the panel again";
    ASSERT_TRUE(desktop_->xdotool({"key", "super+alt+p"}));
    EXPECT_TRUE(waitForPanel(false)) << "the shortcut did not close the open panel";
}

TEST_F(ShortcutEndToEnd, KTwiceKillsTheSelectedServer) {
    ASSERT_TRUE(shortcutOpensThePanel());
    AccessibleTree tree;
    ASSERT_TRUE(selectionReaches(0, tree)) << tree.dump();
    // Only a server of this test's is killed: the first row of one, whatever runs beside it.
    const auto names = rowNames(tree);
    std::optional<size_t> target;
    DevServer* server = nullptr;
    for (size_t i = 0; i < names.size() && !target; ++i)
        for (auto& s : servers_)
            if (names[i].starts_with("Port " + std::to_string(s.port) + ", ")) {
                target = i;
                server = &s;
            }
    ASSERT_TRUE(target) << tree.dump();
    for (size_t i = 0; i < *target; ++i)
        ASSERT_TRUE(desktop_->xdotool({"key", "Down"}));
    ASSERT_TRUE(selectionReaches(*target, tree)) << tree.dump();

    ASSERT_TRUE(desktop_->xdotool({"key", "k"}));
    const auto confirming = [](const AccessibleTree& t) {
        return t
            .find([](const AccessibleNode& n) {
                return n.name.find(", confirming kill") != std::string::npos;
            })
            .has_value();
    };
    tree = treeWhen(confirming);
    EXPECT_TRUE(confirming(tree)) << "no confirmation after the first K in\n" << tree.dump();
    EXPECT_TRUE(server->process->isRunning()) << "killed before the second K";
    ASSERT_TRUE(desktop_->xdotool({"key", "k"}));
    EXPECT_TRUE(server->process->wait(kLimit.count())) << server->name << " is still running";
    for (const auto& other : servers_)
        EXPECT_TRUE(&other == server || other.process->isRunning()) << other.name;
}

TEST_F(ShortcutEndToEnd, TarnwickToggleOpensAndClosesThePanel) {
    ASSERT_FALSE(panelFrame()) << "the panel opened by itself";
    const auto open = runToEnd({kTarnwick, "toggle"}, {.environment = desktop_->environment()});
    EXPECT_EQ(open.exitCode(), 0) << open.out << open.err;
    ASSERT_TRUE(waitForPanel(true)) << "tarnwick toggle did not open the panel";
    AccessibleTree tree;
    EXPECT_TRUE(selectionReaches(0, tree)) << "not opened for the keyboard:\n" << tree.dump();

    const auto close = runToEnd({kTarnwick, "toggle"}, {.environment = desktop_->environment()});
    EXPECT_EQ(close.exitCode(), 0) << close.out << close.err;
    EXPECT_TRUE(waitForPanel(false)) << "tarnwick toggle did not close the panel";
    EXPECT_TRUE(tarnwick_->isRunning());
}

TEST_F(ShortcutEndToEnd, TheRecorderMovesTheShortcutToTheNewCombination) {
    ASSERT_EQ(runToEnd({kTarnwick, "toggle"}, {.environment = desktop_->environment()}).exitCode(),
              0);
    const auto clickNamed = [&](const std::string& role, const std::string& name) {
        const auto tree = treeWhen([&](const AccessibleTree& t) {
            return t.find([&](const AccessibleNode& n) { return n.role == role && n.name == name; })
                .has_value();
        });
        const auto node =
            tree.find([&](const AccessibleNode& n) { return n.role == role && n.name == name; });
        if (!node)
            return ::testing::AssertionFailure() << "no " << role << " " << name << " in\n"
                                                 << tree.dump();
        desktop_->click(tree[*node].extents.center());
        return ::testing::AssertionSuccess();
    };
    // A click that lands while the panel is still being placed is lost: click again until
    // the Settings window shows.
    const auto shortcutTab = [](const AccessibleTree& t) {
        return t
            .find([](const AccessibleNode& n) {
                return n.role == "page tab" && n.name == "Shortcut";
            })
            .has_value();
    };
    bool settingsShown = false;
    for (int attempt = 0; attempt < 3 && !settingsShown; ++attempt) {
        ASSERT_TRUE(clickNamed("push button", "Settings"));
        settingsShown = eventually([&] { return shortcutTab(tree()); }, std::chrono::seconds(5));
    }
    ASSERT_TRUE(clickNamed("page tab", "Shortcut"));
    ASSERT_TRUE(clickNamed("push button", "Alt+Super+P"));
    ASSERT_TRUE(desktop_->xdotool({"key", "ctrl+alt+m"}));
    const auto recorded =
        treeWhen([](const AccessibleTree& t) { return t.findNamed("Ctrl+Alt+M").has_value(); });
    ASSERT_TRUE(recorded.findNamed("Ctrl+Alt+M")) << recorded.dump();

    // The panel is open while its rows show; the Settings window stays open beside it.
    const auto rowsShow = [&] { return !rowNames(tree()).empty(); };
    ASSERT_TRUE(eventually([&] { return !rowsShow(); }, kLimit)) << "the panel stayed open";
    ASSERT_TRUE(desktop_->xdotool({"key", "super+alt+p"}));
    EXPECT_FALSE(eventually(rowsShow, std::chrono::seconds(1))) << "the old shortcut still opens";
    ASSERT_TRUE(desktop_->xdotool({"key", "ctrl+alt+m"}));
    EXPECT_TRUE(eventually(rowsShow, kLimit)) << "the new shortcut does not open the panel";
}

class ShortcutTaken : public TrayFixture {};

TEST_F(ShortcutTaken, ACombinationAnotherClientHoldsSwitchesTheShortcutOffForGood) {
    // Another X client grabs the combination first: a second tray of another user's folders.
    TempDir other;
    TestProcess holder({kTarnwick},
                       {.directory = other.str(),
                        .newSession = true,
                        .environment = desktop_->environment(
                            {"HOME=" + other.str(), "XDG_CONFIG_HOME=" + other.str() + "/.config",
                             "XDG_RUNTIME_DIR=" + other.str()}),
                        .output = Output::file,
                        .outputFile = other.str() + "/holder.log",
                        .errors = Errors::toOutput,
                        .termGraceSeconds = 3});
    auto& x = desktop_->windows();
    ASSERT_TRUE(eventually(
        [&] {
            return x
                .find(x.root(),
                      [&](xcb_window_t w) {
                          return x.pid(w) == uint32_t(holder.pid()) && x.isViewable(w);
                      })
                .has_value();
        },
        kLimit))
        << "the other tray did not start";

    const std::string log = desktop_->home().str() + "/tarnwick.log";
    const std::string preferences = desktop_->home().str() + "/.config/tarnwick/preferences.json";
    const auto switchedOff = [&] {
        const auto json = nlohmann::json::parse(readFile(preferences).value_or(""), nullptr, false);
        return json.is_object() && json.value("hotKeyEnabled", true) == false;
    };
    startTarnwick();
    EXPECT_TRUE(eventually(
        [&] {
            return readFile(log).value_or("").find(
                       "Global hotkey registration failed with status 10") != std::string::npos;
        },
        kLimit))
        << readFile(log).value_or("");
    EXPECT_TRUE(eventually(switchedOff, kLimit)) << readFile(preferences).value_or("");

    // Started again once the other client let go, it leaves the shortcut off.
    holder.stop();
    stopTarnwick();
    startTarnwick();
    ASSERT_TRUE(eventually([&] { return iconFrame().has_value(); }, kLimit));
    ASSERT_TRUE(desktop_->xdotool({"key", "super+alt+p"}));
    EXPECT_FALSE(eventually([&] { return panelFrame().has_value(); }, std::chrono::seconds(1)))
        << "the switched-off shortcut opened the panel";
    EXPECT_TRUE(switchedOff());
}

} // namespace
} // namespace tarnwick::testing
