// The icon's menu under a real StatusNotifier host: xfce4-panel on Xvfb and a private session
// bus, where Qt shows the icon as a StatusNotifierItem and its menu as a DBusMenu, which the
// host reads and sends the user's choice back through. Serial: a tray host on the display.
#include "tests/e2e/XWindows.hpp"
#include "tests/support/PrivateBus.hpp"
#include "tests/terminal/DesktopSession.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::testing {
namespace {

constexpr const char* kXfconfd = "/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd";
constexpr std::chrono::seconds kLimit{20};

class StatusNotifierMenu : public ::testing::Test {
protected:
    void SetUp() override {
        if (!program::findOnPath("xfce4-panel") || ::access(kXfconfd, X_OK) != 0)
            GTEST_SKIP() << "needs xfce4-panel and xfconf";
        if (!XSession::available() || !PrivateBus::available())
            GTEST_SKIP() << "needs Xvfb, openbox and dbus-daemon";
        for (const char* folder : {".config", "runtime"})
            std::filesystem::create_directories(home_.path() / folder);
        ::chmod((home_.str() + "/runtime").c_str(), 0700);
        x_ = std::make_unique<XSession>();
        ASSERT_TRUE(x_->ready());
        windows_ = std::make_unique<XWindows>(x_->display());
        bus_ = std::make_unique<PrivateBus>(withEnvironment(desktopProgram(home_.str())));
        ASSERT_FALSE(bus_->address().empty());
        // Activated on a desktop's own bus; started here, where nothing is activated.
        xfconf_ = std::make_unique<TestProcess>(std::vector<std::string>{kXfconfd},
                                                withEnvironment(desktopProgram(home_.str())));
        panel_ = std::make_unique<TestProcess>(
            std::vector<std::string>{*program::findOnPath("xfce4-panel")},
            withEnvironment(desktopProgram(home_.str())));
        bus = QDBusConnection::connectToBus(QString::fromStdString(bus_->address()), "xfce");
        ASSERT_TRUE(bus.isConnected());
        ASSERT_TRUE(eventually(
            [&] { return bus.interface()->isServiceRegistered("org.kde.StatusNotifierWatcher"); },
            kLimit))
            << "xfce4-panel did not start its StatusNotifier watcher";
    }

    void TearDown() override {
        tarnwick_.reset();
        QDBusConnection::disconnectFromBus("xfce");
        panel_.reset();
        xfconf_.reset();
        bus_.reset();
        windows_.reset();
        x_.reset();
    }

    std::vector<std::string> environment() const {
        return {"HOME=" + home_.str(),
                "XDG_CONFIG_HOME=" + home_.str() + "/.config",
                "XDG_RUNTIME_DIR=" + home_.str() + "/runtime",
                "DISPLAY=" + x_->display(),
                "DBUS_SESSION_BUS_ADDRESS=" + (bus_ ? bus_->address() : std::string("disabled:")),
                "QT_QPA_PLATFORM=xcb",
                "XDG_CURRENT_DESKTOP=XFCE",
                "WAYLAND_DISPLAY="};
    }
    ProcessOptions withEnvironment(ProcessOptions options) const {
        options.environment = environment();
        return options;
    }

    QStringList items() {
        const QDBusMessage reply =
            bus.call(QDBusMessage::createMethodCall("org.kde.StatusNotifierWatcher",
                                                    "/StatusNotifierWatcher",
                                                    "org.freedesktop.DBus.Properties", "Get")
                     << "org.kde.StatusNotifierWatcher"
                     << "RegisteredStatusNotifierItems");
        if (reply.type() != QDBusMessage::ReplyMessage) return {};
        return reply.arguments().value(0).value<QDBusVariant>().variant().toStringList();
    }

    // A viewable window of Tarnwick's whose width `wide` tells: the panel is over 400 pixels
    // wide, the icon's menu far less.
    bool showsWindow(bool wide) {
        for (const auto w : windows_->tree(windows_->root())) {
            if (windows_->pid(w) != uint32_t(tarnwick_->pid()) || !windows_->isViewable(w))
                continue;
            const auto frame = windows_->frame(w);
            if (frame && frame->height() > 50 && (frame->width() > 400) == wide &&
                frame->width() > 60)
                return true;
        }
        return false;
    }
    bool panelShows() { return showsWindow(true); }
    bool menuShows() { return showsWindow(false); }

    TempDir home_;
    std::unique_ptr<XSession> x_;
    std::unique_ptr<XWindows> windows_;
    std::unique_ptr<PrivateBus> bus_;
    std::unique_ptr<TestProcess> xfconf_;
    std::unique_ptr<TestProcess> panel_;
    std::unique_ptr<TestProcess> tarnwick_;
    QDBusConnection bus{""};
};

TEST_F(StatusNotifierMenu, TheHostReachesTheIconsMenuAndItsChoicesReachTarnwick) {
    tarnwick_ = std::make_unique<TestProcess>(
        std::vector<std::string>{TARNWICK_BINARY_DIR "/app/tarnwick"},
        withEnvironment({.directory = home_.str(), .newSession = true, .termGraceSeconds = 3}));
    ASSERT_TRUE(eventually([&] { return !items().isEmpty(); }, kLimit))
        << "no StatusNotifierItem registered with xfce4-panel's watcher";
    const QString item = items().front();
    const QString service = item.section('/', 0, 0);
    const QString path = "/" + item.section('/', 1);

    // The item exports no DBusMenu: a host that finds none calls ContextMenu where it was
    // clicked, and Tarnwick pops up its own menu there.
    const QDBusMessage menu = bus.call(
        QDBusMessage::createMethodCall(service, path, "org.freedesktop.DBus.Properties", "Get")
        << "org.kde.StatusNotifierItem"
        << "Menu");
    ASSERT_EQ(menu.type(), QDBusMessage::ReplyMessage) << menu.errorMessage().toStdString();
    EXPECT_EQ(
        menu.arguments().value(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path(),
        "/NO_DBUSMENU");

    // The user's choice, as the host's right click and the keys in the menu give it: the first
    // entry ("Open Tarnwick"), then the last ("Quit", one up from the first).
    const auto choose = [&](const std::string& keys) -> bool {
        bus.call(QDBusMessage::createMethodCall(service, path, "org.kde.StatusNotifierItem",
                                                "ContextMenu")
                 << 300 << 200);
        if (!eventually([&] { return menuShows(); }, kLimit)) return false;
        TestProcess xdotool(
            {*program::findOnPath("xdotool"), "key", "--delay", "80", keys, "Return"},
            withEnvironment({}));
        return xdotool.wait(kLimit.count()).has_value();
    };
    ASSERT_TRUE(choose("Down")) << "ContextMenu showed no menu";
    EXPECT_TRUE(eventually([&] { return panelShows(); }, kLimit))
        << "\"Open Tarnwick\" opened no panel";
    ASSERT_TRUE(choose("Up")) << "ContextMenu showed no menu";
    EXPECT_TRUE(tarnwick_->wait(kLimit.count())) << "\"Quit\" left tarnwick running";
}

} // namespace
} // namespace tarnwick::testing
