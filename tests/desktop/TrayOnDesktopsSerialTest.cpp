// The tray application on real desktops, headless: a tray that starts after Tarnwick takes
// the icon and the window fallback closes; the host's click opens the panel under the icon
// (Plasma) or floating (sway); without a tray (GNOME) the window shows at once when started by
// hand. Serial: each desktop is heavy.
#include "tests/desktop/GnomeSession.hpp"
#include "tests/desktop/PlasmaWaylandSession.hpp"
#include "tests/desktop/PlasmaX11Session.hpp"
#include "tests/desktop/SwaySession.hpp"
#include "tests/e2e/XWindows.hpp"

#include <QDir>
#include <QImage>
#include <QPoint>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tarnwick::testing {
namespace {

const std::string kTarnwick = TARNWICK_BINARY_DIR "/app/tarnwick";
constexpr std::chrono::seconds kLimit{20};

std::string screenshotPath(const std::string& name) {
    const std::string folder = TARNWICK_BINARY_DIR "/screenshots";
    QDir().mkpath(QString::fromStdString(folder));
    return folder + "/" + name + ".png";
}

// Whether GNOME's screen, saved as NAME, shows the panel once the Shell has drawn it: the
// panel's light pixels over the blue desktop and the dark notices, below the top bar.
bool pictureShowsPanel(GnomeSession& gnome, const std::string& name) {
    if (!gnome.screenshot(screenshotPath(name))) return false;
    const QImage image(QString::fromStdString(screenshotPath(name)));
    int light = 0;
    for (int y = 30; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            light += qGray(image.pixel(x, y)) > 200;
    return light > 5'000;
}

// Tarnwick lived through the test, and a sanitizer build had nothing to say about it.
void expectHealthy(HeadlessSession& session, TestProcess& tarnwick) {
    EXPECT_TRUE(tarnwick.isRunning()) << "tarnwick ended during the test:\n"
                                      << session.log("tarnwick");
    const std::string log = session.log("tarnwick");
    EXPECT_EQ(log.find("runtime error:"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR: AddressSanitizer"), std::string::npos) << log;
}

// Tarnwick's item, once the watcher holds it.
std::optional<QString> itemOf(SessionBus& bus, TestProcess& tarnwick) {
    std::optional<QString> item;
    eventually([&] { return (item = bus.statusNotifierItemOf(tarnwick.pid())).has_value(); },
               kLimit);
    return item;
}

// Tarnwick as a user of that desktop gets it: the session's environment, no theme of ours.
TestProcess& startTarnwick(HeadlessSession& session, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv{kTarnwick};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return session.start("tarnwick", argv, extra);
}

TEST(TrayOnDesktops, PlasmaWaylandTrayStartedLaterTakesTheIconAndActivateOpensThePanelAtIt) {
    if (const auto missing = PlasmaWaylandSession::missing(); !missing.empty())
        GTEST_SKIP() << "needs " << missing << "(./scripts/setup --desktops installs them)";
    PlasmaWaylandSession plasma;
    ASSERT_TRUE(plasma.ready()) << plasma.logs();
    // Autostarted before the panel, as at login; the panel comes 5 s later.
    const auto started = std::chrono::steady_clock::now();
    auto& tarnwick = startTarnwick(plasma, {"--autostart"});
    ASSERT_TRUE(eventually(
        [&] {
            return plasma.bus()
                .ownerPid(QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(tarnwick.pid()))
                .has_value();
        },
        kLimit))
        << plasma.logs();
    std::this_thread::sleep_until(started + std::chrono::seconds(5));
    ASSERT_TRUE(plasma.startShell()) << plasma.logs();
    const auto item = itemOf(plasma.bus(), tarnwick);
    ASSERT_TRUE(item.has_value()) << "the watcher holds no item of ours: "
                                  << plasma.bus().statusNotifierItems().join(' ').toStdString()
                                  << plasma.logs();

    // Plasma's panel is at the bottom: the host gives the point above the icon.
    const QPoint clicked(1400, 950);
    const auto reply = plasma.bus().activate(*item, clicked.x(), clicked.y());
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    std::string panel;
    ASSERT_TRUE(eventually(
        [&] {
            for (const auto& window : plasma.windows())
                if (window.starts_with("Tarnwick")) panel = window;
            return !panel.empty();
        },
        kLimit))
        <<
        [&] {
            std::string all;
            for (const auto& window : plasma.windows())
                all += window + "\n";
            return all;
        }()
        << plasma.log("kwin");
    // "caption|class|x,y WxH|skipTaskbar|keepAbove|..."
    int x = 0, y = 0, width = 0, height = 0;
    const auto geometry = panel.substr(panel.find('|', panel.find('|') + 1) + 1);
    ASSERT_EQ(std::sscanf(geometry.c_str(), "%d,%d %dx%d", &x, &y, &width, &height), 4) << panel;
    EXPECT_LE(x, clicked.x()) << panel;
    EXPECT_GE(x + width, clicked.x() - 40) << panel;
    EXPECT_LE(y + height, clicked.y()) << "the panel stands above the bottom bar: " << panel;
    EXPECT_GE(y + height, clicked.y() - 40) << panel;
    EXPECT_NE(panel.find("|true|true|"), std::string::npos)
        << "out of the taskbar and on top: " << panel;
    EXPECT_TRUE(plasma.screenshot(screenshotPath("plasma-wayland-panel")));
    expectHealthy(plasma, tarnwick);
}

TEST(TrayOnDesktops, PlasmaX11ActivateOpensTheBlurredPanelAboveTheIcon) {
    if (const auto missing = PlasmaX11Session::missing(); !missing.empty())
        GTEST_SKIP() << "needs " << missing << "(./scripts/setup --desktops installs them)";
    PlasmaX11Session plasma;
    ASSERT_TRUE(plasma.ready()) << plasma.logs();
    ASSERT_TRUE(plasma.startShell()) << plasma.logs();
    auto& tarnwick = startTarnwick(plasma, {});
    const auto item = itemOf(plasma.bus(), tarnwick);
    ASSERT_TRUE(item.has_value()) << plasma.logs();

    const QPoint clicked(1400, 950);
    EXPECT_EQ(plasma.bus().activate(*item, clicked.x(), clicked.y()).type(),
              QDBusMessage::ReplyMessage);
    XWindows x(plasma.display());
    ASSERT_TRUE(x.ready());
    std::optional<xcb_window_t> panel;
    ASSERT_TRUE(eventually(
        [&] {
            panel = x.find(x.root(), [&](xcb_window_t w) {
                const auto frame = x.frame(w);
                return x.pid(w) == uint32_t(tarnwick.pid()) && x.isViewable(w) && frame &&
                       frame->width() > 100 && frame->height() > 50;
            });
            return panel.has_value();
        },
        kLimit))
        << plasma.logs();
    const QRect frame = *x.frame(*panel);
    EXPECT_LE(frame.left(), clicked.x());
    EXPECT_GE(frame.right(), clicked.x() - 40);
    EXPECT_LE(frame.bottom(), clicked.y()) << "above the bottom bar";
    EXPECT_GE(frame.bottom(), clicked.y() - 40);
    EXPECT_EQ(x.windowClass(*panel), "org.tarnwick.Tarnwick tarnwick");
    // KWin blurs behind the translucent panel: two rectangles that leave out the corners.
    const std::string blur = x.property(*panel, x.atom("_KDE_NET_WM_BLUR_BEHIND_REGION"));
    EXPECT_EQ(blur.size(), 8 * sizeof(uint32_t)) << "no blur asked for";
    const std::string states = x.property(*panel, x.atom("_NET_WM_STATE"));
    const xcb_atom_t skip = x.atom("_NET_WM_STATE_SKIP_TASKBAR");
    EXPECT_NE(states.find(std::string(reinterpret_cast<const char*>(&skip), sizeof skip)),
              std::string::npos)
        << "in the taskbar";
    EXPECT_TRUE(plasma.screenshot(screenshotPath("plasma-x11-panel")));
    expectHealthy(plasma, tarnwick);
}

TEST(TrayOnDesktops, SwayWindowAtOnceThenWaybarsTrayTakesTheIconAndThePanelFloats) {
    if (const auto missing = SwaySession::missing(); !missing.empty())
        GTEST_SKIP() << "needs " << missing << "(./scripts/setup --desktops installs them)";
    SwaySession sway;
    ASSERT_TRUE(sway.ready()) << sway.logs();
    auto& tarnwick = startTarnwick(sway, {});
    auto tarnwickWindow = [&]() -> std::optional<SwaySession::Window> {
        for (const auto& window : sway.windows())
            if (window.name.starts_with("Tarnwick")) return window;
        return std::nullopt;
    };
    // By hand, no tray in sight: the window at once, not after the 30 s a login waits.
    ASSERT_TRUE(eventually([&] { return tarnwickWindow().has_value(); }, kLimit)) << sway.logs();

    ASSERT_TRUE(sway.startBar()) << sway.logs();
    const auto item = itemOf(sway.bus(), tarnwick);
    ASSERT_TRUE(item.has_value()) << sway.logs();
    EXPECT_TRUE(eventually([&] { return !tarnwickWindow().has_value(); }, kLimit))
        << "the window closes once the icon is in the tray";

    // waybar's tray is at the top right.
    const QPoint clicked(1500, 15);
    EXPECT_EQ(sway.bus().activate(*item, clicked.x(), clicked.y()).type(),
              QDBusMessage::ReplyMessage);
    std::optional<SwaySession::Window> panel;
    ASSERT_TRUE(eventually([&] { return (panel = tarnwickWindow()).has_value(); }, kLimit))
        << sway.logs();
    EXPECT_TRUE(panel->floating)
        << "sway tiles the user's windows around a panel that does not float";
    EXPECT_GE(panel->y, 30) << "below the bar";
    // sway centres a floating window whatever position it asks for.
    EXPECT_TRUE(sway.screenshot(screenshotPath("sway-panel")));

    // `tarnwick toggle` (what a sway binding runs) closes it and opens it again.
    EXPECT_EQ(sway.run({kTarnwick, "toggle"}).exitCode(), 0);
    EXPECT_TRUE(eventually([&] { return !tarnwickWindow().has_value(); }, kLimit));
    EXPECT_EQ(sway.run({kTarnwick, "toggle"}).exitCode(), 0);
    EXPECT_TRUE(eventually([&] { return tarnwickWindow().has_value(); }, kLimit));
    EXPECT_EQ(sway.run({kTarnwick, "toggle"}).exitCode(), 0);
    EXPECT_TRUE(eventually([&] { return !tarnwickWindow().has_value(); }, kLimit));

    // waybar is its own watcher: restarted, it knows no items until ours registers again.
    sway.stopBar();
    ASSERT_TRUE(eventually([&] { return !sway.bus().hasOwner(SessionBus::kWatcher); }, kLimit));
    ASSERT_TRUE(sway.startBar()) << sway.logs();
    EXPECT_TRUE(itemOf(sway.bus(), tarnwick).has_value())
        << "the icon did not come back into the restarted tray";
    expectHealthy(sway, tarnwick);
}

TEST(TrayOnDesktops, GnomeWithoutATrayShowsTheWindowAtOnceWhenStartedByHand) {
    if (const auto missing = GnomeSession::missing(); !missing.empty())
        GTEST_SKIP() << "needs " << missing << "(./scripts/setup --desktops installs them)";
    GnomeSession gnome(false,
                       {TARNWICK_BINARY_DIR "/share/applications/org.tarnwick.Tarnwick.desktop"});
    ASSERT_TRUE(gnome.ready()) << gnome.logs();
    const auto started = std::chrono::steady_clock::now();
    auto& tarnwick = startTarnwick(gnome, {});
    std::optional<GnomeSession::Window> window;
    ASSERT_TRUE(eventually(
        [&] {
            for (const auto& shown : gnome.windows())
                if (shown.title.starts_with("Tarnwick")) window = shown;
            return window.has_value();
        },
        kLimit))
        << gnome.logs();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15))
        << "not after the wait for a tray";
    EXPECT_EQ(window->wmClass, "org.tarnwick.Tarnwick") << "the window's app id";
    EXPECT_EQ(window->appId, "org.tarnwick.Tarnwick.desktop")
        << "the Shell finds the desktop entry (and its icon) by the app id";
    EXPECT_TRUE(eventually([&] { return pictureShowsPanel(gnome, "gnome-window"); }, kLimit))
        << "the window is not on the screen";
    expectHealthy(gnome, tarnwick);
}

TEST(TrayOnDesktops, GnomeWithAppIndicatorTakesTheIconAndItsClickOpensThePanel) {
    if (const auto missing = GnomeSession::missing(true); !missing.empty())
        GTEST_SKIP() << "needs " << missing << "(./scripts/setup --desktops installs them)";
    GnomeSession gnome(true,
                       {TARNWICK_BINARY_DIR "/share/applications/org.tarnwick.Tarnwick.desktop"});
    ASSERT_TRUE(gnome.ready()) << gnome.logs();
    auto& tarnwick = startTarnwick(gnome, {});
    const auto item = itemOf(gnome.bus(), tarnwick);
    ASSERT_TRUE(item.has_value()) << gnome.logs();
    auto shown = [&] {
        for (const auto& window : gnome.windows())
            if (window.title.starts_with("Tarnwick")) return true;
        return false;
    };
    EXPECT_FALSE(shown()) << "in a tray, no window";
    EXPECT_EQ(gnome.bus().activate(*item, 1500, 15).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(eventually(shown, kLimit));
    EXPECT_TRUE(
        eventually([&] { return pictureShowsPanel(gnome, "gnome-appindicator-panel"); }, kLimit))
        << "the panel is not on the screen";
    // The icon stays in the top bar, its badge drawn anew for the count.
    EXPECT_TRUE(eventually(
        [&] {
            if (!gnome.screenshot(screenshotPath("gnome-appindicator-icon"))) return false;
            const QImage bar(QString::fromStdString(screenshotPath("gnome-appindicator-icon")));
            int coloured = 0;
            for (int y = 2; y < 26; ++y)
                for (int x = bar.width() - 200; x < bar.width() - 40; ++x)
                    coloured += qGray(bar.pixel(x, y)) > 60;
            return coloured > 40;
        },
        kLimit))
        << "no icon in the top bar\n"
        << gnome.log("gnome-shell");
    expectHealthy(gnome, tarnwick);
}

} // namespace
} // namespace tarnwick::testing
