// The panel of the running tray in each of its states, on the default light palette and on a
// dark one (qt6ct's "darker" scheme, as a user of a desktop without Qt settings of its own
// sets it), captured from the X server's screen into <build>/screenshots/LOOK-STATE.png for a
// person to look at; each capture waits until the accessibility tree shows that state. In
// private namespaces (tests/e2e/in-private-namespaces) the rows are only the test's own, and
// the empty state is always reached.
#include "tests/e2e/TrayFixture.hpp"

#include <unistd.h>

namespace tarnwick::testing {
namespace {

constexpr const char* kQt6ctPlugin =
    "/usr/lib/x86_64-linux-gnu/qt6/plugins/platformthemes/libqt6ct.so";
constexpr const char* kDarkScheme = "/usr/share/qt6ct/colors/darker.conf";

class TrayScreenshots : public TrayFixture, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        TrayFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::vector<std::string> environment;
        if (isDark()) {
            if (::access(kQt6ctPlugin, R_OK) != 0 || ::access(kDarkScheme, R_OK) != 0)
                GTEST_SKIP() << "needs qt6ct for a dark palette";
            desktop_->home().write(".config/qt6ct/qt6ct.conf",
                                   std::string("[Appearance]\ncolor_scheme_path=") + kDarkScheme +
                                       "\ncustom_palette=true\nstyle=Fusion\n");
            environment.push_back("QT_QPA_PLATFORMTHEME=qt6ct");
        }
        startServersAndTray(environment);
    }
    bool isDark() const { return GetParam() == "dark"; }

    // Captures the panel once `holds` is true of its tree; false when it never was.
    bool capture(const std::string& state,
                 const std::function<bool(const AccessibleTree&)>& holds) {
        const auto tree = treeWhen(holds);
        if (!holds(tree)) {
            ADD_FAILURE() << "the panel never showed the state " << state << ":\n" << tree.dump();
            return false;
        }
        const auto panel = panelFrame();
        if (!panel) {
            ADD_FAILURE() << "no panel to capture for " << state;
            return false;
        }
        const QImage image = screenshot(*panel, GetParam() + "-" + state);
        EXPECT_FALSE(image.isNull()) << state;
        // The panel's own background, between the title and the header's buttons.
        if (!image.isNull()) {
            const double lightness = image.pixelColor(image.width() / 2, 8).lightnessF();
            if (isDark())
                EXPECT_LT(lightness, 0.3) << state << ": the dark palette did not reach the panel";
            else
                EXPECT_GT(lightness, 0.7) << state;
        }
        return true;
    }

    bool has(const AccessibleTree& tree, const DevServer& server, const std::string& control) {
        return controlOf(tree, server, control).has_value();
    }
    std::optional<QPoint> centreOf(const DevServer& server, const std::string& control) {
        const auto tree =
            treeWhen([&](const AccessibleTree& t) { return has(t, server, control); });
        const auto found = controlOf(tree, server, control);
        if (!found) return std::nullopt;
        return tree[*found].extents.center();
    }
    std::optional<QPoint> centreOf(const std::string& name) {
        const auto tree =
            treeWhen([&](const AccessibleTree& t) { return t.findNamed(name).has_value(); });
        const auto found = tree.findNamed(name);
        if (!found) return std::nullopt;
        return tree[*found].extents.center();
    }
    bool rowNameHas(const AccessibleTree& tree, const DevServer& server, const std::string& part) {
        const auto row = rowOf(tree, server);
        return row && tree[*row].name.find(part) != std::string::npos;
    }

    // Somewhere on the bare desktop, away from the panel.
    static constexpr QPoint kAway{150, 650};
};

TEST_P(TrayScreenshots, EveryStateOfThePanel) {
    DevServer& first = servers_[0];
    DevServer& second = servers_[1];
    ASSERT_TRUE(openPanel());
    desktop_->movePointer(kAway);
    capture("idle", [&](const AccessibleTree& t) {
        for (const auto& server : servers_)
            if (!rowOf(t, server) || has(t, server, "Open in browser")) return false;
        return true;
    });

    if (const auto row = centreOf(first, ":" + std::to_string(first.port))) {
        desktop_->movePointer(*row);
        capture("hovered-row",
                [&](const AccessibleTree& t) { return has(t, first, "Open in browser"); });
        // A click on the row's left part opens its details.
        desktop_->click(*row);
        capture("expanded-row",
                [&](const AccessibleTree& t) { return rowNameHas(t, first, ", expanded"); });
        desktop_->click(*row);
    } else {
        ADD_FAILURE() << "no port text in the first row";
    }

    if (const auto row = centreOf(second, ":" + std::to_string(second.port))) {
        desktop_->movePointer(*row);
        if (const auto kill = centreOf(second, "Kill this process")) {
            desktop_->click(*kill);
            capture("kill-confirmation",
                    [&](const AccessibleTree& t) { return has(t, second, "Force"); });
            if (const auto cancel = centreOf(second, "Cancel kill")) desktop_->click(*cancel);
        }
    }

    desktop_->movePointer(kAway);
    if (const auto search = centreOf("Search processes")) {
        desktop_->click(*search);
        // The field takes the focus on the next turn of the panel's event loop.
        treeWhen([](const AccessibleTree& t) {
            return t
                .find([](const AccessibleNode& node) {
                    return node.name == "Search processes" && node.isFocused;
                })
                .has_value();
        });
        desktop_->xdotool({"type", "--delay", "20", "no-such-server"});
        capture("search-no-match", [](const AccessibleTree& t) {
            return t.findNamed("No matching processes").has_value();
        });
        if (const auto hide = centreOf("Hide search")) desktop_->click(*hide);
    }

    // The panel opened by the global shortcut shows the key hints.
    desktop_->click(kAway);
    ASSERT_TRUE(waitForPanel(false));
    desktop_->xdotool({"key", "super+alt+p"});
    if (eventually([&] { return panelFrame().has_value(); }, std::chrono::seconds(5)))
        capture("keyboard-hints", [](const AccessibleTree& t) {
            return t.findNamed("Keyboard shortcuts").has_value();
        });
    else
        std::cout << "no global shortcut: the keyboard hints were not captured\n";

    // The empty state needs a machine without development servers of its own.
    desktop_->click(kAway);
    waitForPanel(false);
    servers_.clear();
    if (isPrivate())
        ASSERT_TRUE(eventually([&] { return listedCount() == 0; }, kLimit))
            << "development servers not the test's own";
    else if (listedCount() != 0)
        GTEST_SKIP() << "other development servers run: no empty state";
    ASSERT_TRUE(openPanel());
    desktop_->movePointer(kAway);
    capture("empty", [](const AccessibleTree& t) {
        return t.findNamed("No dev servers running").has_value();
    });
}

INSTANTIATE_TEST_SUITE_P(Look, TrayScreenshots, ::testing::Values("light", "dark"),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace tarnwick::testing
