// The tray application end to end on a real X server, window manager and tray host, driven as
// a user drives it (pointer clicks, a screen reader's view of the panel) against real
// development servers. Serial: the tray counts the machine's servers, which other tests start
// and stop.
#include "app/tray/TrayBadge.hpp"
#include "tests/e2e/TrayFixture.hpp"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace tarnwick::testing {
namespace {

// The badge for `count` as the tray host shows it: scaled to the icon's size over the panel's
// colour.
QImage expectedIcon(qsizetype count, const QSize& size, const QColor& background) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    tray::badgeIcon(tray::appIcon(), count).paint(&painter, image.rect());
    return image;
}

double difference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (a.width() * a.height());
}

// The count whose badge is nearest to what the screen shows.
qsizetype readBadge(const QImage& shown, const QColor& background, qsizetype highest) {
    qsizetype best = -1;
    double bestDifference = 0;
    for (qsizetype count = 0; count <= highest; ++count) {
        const double d = difference(shown, expectedIcon(count, shown.size(), background));
        if (best < 0 || d < bestDifference) {
            best = count;
            bestDifference = d;
        }
    }
    return best;
}

class TrayEndToEnd : public TrayFixture {
protected:
    void SetUp() override {
        TrayFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        startServersAndTray();
    }

    // Moves the pointer onto `server`'s row and answers where its `control` then shows; none
    // (with the failure said) when the row or the control never showed.
    std::optional<QPoint> hoveredControl(const DevServer& server, const std::string& control) {
        auto tree = treeWhen([&](const AccessibleTree& t) { return rowOf(t, server).has_value(); });
        const auto row = rowOf(tree, server);
        if (!row) {
            ADD_FAILURE() << "no row for " << server.name << " in\n" << tree.dump();
            return std::nullopt;
        }
        desktop_->movePointer(tree[*row].extents.center());
        tree = treeWhen(
            [&](const AccessibleTree& t) { return controlOf(t, server, control).has_value(); });
        const auto found = controlOf(tree, server, control);
        if (!found) {
            ADD_FAILURE() << "no " << control << " on the hovered row in\n" << tree.dump();
            return std::nullopt;
        }
        return tree[*found].extents.center();
    }
};

TEST_F(TrayEndToEnd, IconCountsTheServersAndOpensThePanelBelowItWithTheirRows) {
    // The count is the machine's: read it before and after the badge, and take the badge
    // only while the two agree.
    qsizetype shown = -1, listed = -1;
    QImage icon;
    const bool agreed = eventually(
        [&] {
            const size_t before = listedCount();
            const auto frame = iconFrame();
            if (!frame) return false;
            icon = desktop_->windows().capture(*frame);
            // tint2's own colour, just left of the icon.
            const QImage beside =
                desktop_->windows().capture(QRect(frame->left() - 2, frame->center().y(), 1, 1));
            if (icon.isNull() || beside.isNull()) return false;
            listed = qsizetype(listedCount());
            if (size_t(listed) != before) return false;
            shown = readBadge(icon, beside.pixelColor(0, 0), std::max<qsizetype>(6, listed + 2));
            return shown == listed;
        },
        kLimit);
    screenshot(iconFrame().value_or(QRect()), "tray-icon");
    EXPECT_TRUE(agreed) << "the badge reads " << shown << ", tarnwick list counts " << listed;
    EXPECT_GE(listed, 3);

    ASSERT_TRUE(openPanel());
    const QRect button = *iconFrame();
    const QRect panel = *panelFrame();
    // tint2 keeps the top 30 pixels of the 1024 x 768 screen.
    const QRect area = QRect(0, 30, 1024, 738).adjusted(kInset, kInset, -kInset, -kInset);
    EXPECT_EQ(panel.top(), button.top() + button.height() + kGap);
    const int centred = std::clamp(button.center().x() - panel.width() / 2, area.left(),
                                   area.left() + area.width() - panel.width());
    EXPECT_LE(std::abs(panel.left() - centred), 1) << "panel at x " << panel.left();
    EXPECT_LE(panel.top() + panel.height(), area.top() + area.height())
        << "the panel reaches into the inset at the screen's bottom";

    const auto rows = treeWhen([&](const AccessibleTree& tree) {
        for (const auto& server : servers_)
            if (!rowOf(tree, server)) return false;
        return true;
    });
    for (const auto& server : servers_)
        EXPECT_TRUE(rowOf(rows, server))
            << "no row for " << server.name << " on " << server.port << " in\n"
            << rows.dump();
}

TEST_F(TrayEndToEnd, AClickElsewhereClosesThePanel) {
    ASSERT_TRUE(openPanel());
    desktop_->click({200, 600}); // the bare desktop, left of and below the panel
    EXPECT_TRUE(waitForPanel(false)) << "the panel stayed open after a click on the desktop";

    const auto xterm = program::findOnPath("xterm");
    if (!xterm) GTEST_SKIP() << "needs xterm for a click on another program's window";
    TestProcess terminal(
        {*xterm, "-geometry", "40x10+40+200"},
        {.newSession = true, .environment = desktop_->environment(), .errors = Errors::quiet});
    auto& x = desktop_->windows();
    std::optional<QRect> terminalFrame;
    ASSERT_TRUE(eventually(
        [&] {
            const auto w = x.find(x.root(), [&](xcb_window_t w) {
                return x.pid(w) == uint32_t(terminal.pid()) && x.isViewable(w);
            });
            terminalFrame = w ? x.frame(*w) : std::nullopt;
            return terminalFrame.has_value();
        },
        kLimit));
    // The window manager focuses a new window a moment after mapping it; until then it could
    // take the focus from the panel just opened.
    ASSERT_TRUE(eventually([&] { return XSession::activeWindowPid() == terminal.pid(); }, kLimit));

    ASSERT_TRUE(openPanel());
    desktop_->click(terminalFrame->center());
    EXPECT_TRUE(waitForPanel(false)) << "the panel stayed open after a click on the terminal";

    // And the icon opens it again.
    EXPECT_TRUE(openPanel());
}

TEST_F(TrayEndToEnd, WithCloseAfterOpeningOffThePanelOutlastsTheWindowItRaises) {
    // "Close menu after opening" off, as the user set it in Settings.
    stopTarnwick();
    desktop_->home().write(".config/tarnwick/preferences.json",
                           "{\"closePopoverAfterAction\": false}\n");
    startTarnwick();
    ASSERT_TRUE(eventually([&] { return iconFrame().has_value(); }, kLimit));
    ASSERT_TRUE(openPanel());
    DevServer& opened = servers_[0];
    const auto open = hoveredControl(opened, "Open in browser");
    ASSERT_TRUE(open);
    desktop_->click(*open);
    EXPECT_EQ(desktop_->browser().waitFor(1, kLimit.count()),
              "http://localhost:" + std::to_string(opened.port) + "\n");

    // The browser's window comes up and takes the focus, away from the panel.
    const auto xterm = program::findOnPath("xterm");
    if (!xterm) GTEST_SKIP() << "needs xterm for a window that takes the focus";
    TestProcess browserWindow(
        {*xterm, "-geometry", "40x10+40+400"},
        {.newSession = true, .environment = desktop_->environment(), .errors = Errors::quiet});
    ASSERT_TRUE(
        eventually([&] { return XSession::activeWindowPid() == browserWindow.pid(); }, kLimit));
    // Read through tarnwick's own event loop, after it has seen its focus go.
    EXPECT_FALSE(TrayFixture::tree().empty());
    EXPECT_TRUE(panelFrame().has_value()) << "the panel closed when it lost the focus";

    // A click elsewhere still closes it.
    desktop_->click({600, 700});
    EXPECT_TRUE(waitForPanel(false)) << "the panel stayed open after a click on the desktop";
}

TEST_F(TrayEndToEnd, RowButtonsOpenTheBrowserAndKillTheServer) {
    ASSERT_TRUE(openPanel());
    DevServer& opened = servers_[0];
    DevServer& killed = servers_[1];

    // The action buttons show while the pointer is over the row.
    const auto open = hoveredControl(opened, "Open in browser");
    ASSERT_TRUE(open);
    desktop_->click(*open);
    const std::string url = "http://localhost:" + std::to_string(opened.port);
    EXPECT_EQ(desktop_->browser().waitFor(1, kLimit.count()), url + "\n");
    // "Close menu after opening" is on by default.
    EXPECT_TRUE(waitForPanel(false)) << "the panel stayed open after opening the browser";

    ASSERT_TRUE(openPanel());
    const auto kill = hoveredControl(killed, "Kill this process");
    ASSERT_TRUE(kill);
    desktop_->click(*kill);
    auto tree =
        treeWhen([&](const AccessibleTree& t) { return controlOf(t, killed, "Kill").has_value(); });
    const auto confirm = controlOf(tree, killed, "Kill");
    ASSERT_TRUE(confirm) << "no confirmation after the kill button in\n" << tree.dump();
    EXPECT_TRUE(killed.process->isRunning()) << "killed before the confirmation";
    desktop_->click(tree[*confirm].extents.center());

    EXPECT_TRUE(killed.process->wait(kLimit.count())) << killed.name << " is still running";
    tree = treeWhen([&](const AccessibleTree& t) { return !rowOf(t, killed).has_value(); });
    EXPECT_FALSE(rowOf(tree, killed)) << "the killed server's row stayed";
    EXPECT_TRUE(rowOf(tree, opened)) << "the other rows went too:\n" << tree.dump();
    EXPECT_TRUE(opened.process->isRunning());
}

TEST_F(TrayEndToEnd, QuitInThePanelEndsTheProcessAlsoWithSettingsOpen) {
    // Quitting asks every window to close; a window that refuses keeps the process alive.
    // The Settings window beside the panel made that depend on the windows' order, so three
    // rounds, each with a tarnwick of its own.
    auto button = [](const AccessibleTree& t, const std::string& name) {
        return t.find([&](const AccessibleNode& node) {
            return node.role == "push button" && node.name == name;
        });
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) {
            startTarnwick();
            ASSERT_TRUE(eventually([&] { return iconFrame().has_value(); }, kLimit));
        }
        ASSERT_TRUE(openPanel());
        auto tree =
            treeWhen([&](const AccessibleTree& t) { return button(t, "Settings").has_value(); });
        ASSERT_TRUE(button(tree, "Settings")) << tree.dump();
        desktop_->click(tree[*button(tree, "Settings")].extents.center());
        auto& x = desktop_->windows();
        ASSERT_TRUE(eventually(
            [&] {
                return x
                    .find(x.root(),
                          [&](xcb_window_t w) {
                              return x.name(w) == "Tarnwick Settings" && x.isViewable(w);
                          })
                    .has_value();
            },
            kLimit))
            << "no Settings window";

        ASSERT_TRUE(openPanel());
        tree = treeWhen([&](const AccessibleTree& t) { return button(t, "Quit").has_value(); });
        ASSERT_TRUE(button(tree, "Quit")) << tree.dump();
        desktop_->click(tree[*button(tree, "Quit")].extents.center());
        const auto status = tarnwick_->wait(kLimit.count());
        ASSERT_TRUE(status) << "tarnwick still runs after Quit";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
        stopTarnwick();
    }
}

TEST_F(TrayEndToEnd, ASecondStartOpensTheFirstOnesPanelAndExits) {
    ASSERT_FALSE(panelFrame()) << "the panel opened by itself";
    const auto second = runToEnd({kTarnwick}, {.environment = desktop_->environment()});
    EXPECT_EQ(second.exitCode(), 0) << second.out << second.err;
    EXPECT_TRUE(waitForPanel(true)) << "the first instance's panel did not open";
    // Another start asks to open it again: it stays open rather than toggling closed.
    const auto third = runToEnd({kTarnwick}, {.environment = desktop_->environment()});
    EXPECT_EQ(third.exitCode(), 0) << third.out << third.err;
    // The hand-over is not answered: watch for a wrong close for a moment.
    EXPECT_FALSE(eventually([&] { return !panelFrame(); }, std::chrono::seconds(1)))
        << "a start while the panel showed closed it";
    EXPECT_TRUE(tarnwick_->isRunning());
}

} // namespace
} // namespace tarnwick::testing
