// The global shortcut through the desktop portal on a real Plasma on Wayland: it registers with
// kglobalaccel, a press (kglobalaccel's invokeShortcut) toggles the panel, and no System
// Settings window opens, at the first start or a later one. Where Plasma's own shortcut holds
// the default, Settings says so and a recorded other one works. Serial: a desktop is heavy.
#include "app/tray/GlobalHotKey.hpp"
#include "app/tray/MenuPanel.hpp"
#include "app/tray/linux/PortalHotKeyBackend.hpp"
#include "tests/app/TrayTestSupport.hpp"
#include "tests/desktop/PlasmaWaylandSession.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/UsKeyLayout.hpp"
#include "ui/settings/HotKeyRecorder.hpp"
#include "ui/settings/SettingsWindow.hpp"

#include <QDBusArgument>
#include <QDir>
#include <QLabel>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace tarnwick::testing {
namespace {

// Qt's key combinations, as kglobalaccel keeps them.
constexpr int kCtrlAltF5 = 0x0D000034;    // free on Plasma
constexpr uint32_t kCtrlAltF5Mods = 6144; // control | option in the shortcut record

class PlasmaShortcut : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto missing = PlasmaWaylandSession::missing(); !missing.empty())
            GTEST_SKIP() << "needs " << missing << "(./scripts/setup --desktops installs them)";
        plasma_ = std::make_unique<PlasmaWaylandSession>();
        ASSERT_TRUE(plasma_->ready()) << plasma_->logs();
        // The panel, whose own shortcut holds Alt+Meta+P.
        ASSERT_TRUE(plasma_->startShell()) << plasma_->logs();
    }

    // The keys in force of Tarnwick's shortcut, or none while kglobalaccel holds no such one.
    std::optional<std::vector<int>> tarnwicksKeys() {
        const auto reply = plasma_->bus().call(
            QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/component/tarnwick"),
            QStringLiteral("org.kde.kglobalaccel.Component"), QStringLiteral("allShortcutInfos"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        const auto argument = reply.arguments().first().value<QDBusArgument>();
        std::optional<std::vector<int>> keys;
        argument.beginArray();
        while (!argument.atEnd()) {
            QString id, name, component, componentName, context, contextName;
            QList<int> active, defaults;
            argument.beginStructure();
            argument >> id >> name >> component >> componentName >> context >> contextName >>
                active >> defaults;
            argument.endStructure();
            if (id != "open-panel") continue;
            keys.emplace(); // 0 stands for "no key"
            for (const int key : active)
                if (key != 0) keys->push_back(key);
        }
        argument.endArray();
        return keys;
    }

    // Whether process `pid` holds its portal session, so that presses reach it.
    bool hasPortalSession(pid_t pid) {
        auto* names = plasma_->bus().connection().interface();
        if (!names) return false;
        for (const QString& name : names->registeredServiceNames().value()) {
            if (!name.startsWith(':') || plasma_->bus().ownerPid(name) != uint(pid)) continue;
            QString sender = name.mid(1);
            sender.replace('.', '_');
            const auto reply = plasma_->bus().call(
                QStringLiteral("org.freedesktop.portal.Desktop"),
                "/org/freedesktop/portal/desktop/session/" + sender + "/tarnwick",
                QStringLiteral("org.freedesktop.DBus.Introspectable"),
                QStringLiteral("Introspect"));
            if (reply.type() == QDBusMessage::ReplyMessage &&
                reply.arguments().value(0).toString().contains("org.freedesktop.portal.Session"))
                return true;
        }
        return false;
    }

    // A press of the shortcut, as kglobalaccel delivers one.
    bool press() {
        return plasma_->bus()
                   .call(QStringLiteral("org.kde.kglobalaccel"),
                         QStringLiteral("/component/tarnwick"),
                         QStringLiteral("org.kde.kglobalaccel.Component"),
                         QStringLiteral("invokeShortcut"), {QStringLiteral("open-panel")})
                   .type() == QDBusMessage::ReplyMessage;
    }

    // KWin's windows of `resourceClass`.
    size_t windowsOf(const std::string& resourceClass) {
        const auto windows = plasma_->windows();
        return size_t(std::count_if(windows.begin(), windows.end(), [&](const std::string& w) {
            const auto fields = QString::fromStdString(w).split('|');
            return fields.size() > 1 &&
                   fields[1].contains(QString::fromStdString(resourceClass), Qt::CaseInsensitive);
        }));
    }
    // A System Settings window, which a binding through Plasma's portal opens.
    bool settingsPageOpen() { return windowsOf("systemsettings") > 0; }

    std::unique_ptr<PlasmaWaylandSession> plasma_;
};

TEST_F(PlasmaShortcut, RegistersAtEveryStartWithoutASettingsPageAndFires) {
    // The user chose Ctrl+Alt+F5 in an earlier run; the default is plasmashell's.
    plasma_->home().write(".config/tarnwick/preferences.json",
                          R"({"hotKeyEnabled": true, "hotKeyCode": 96, "hotKeyModifiers": )" +
                              std::to_string(kCtrlAltF5Mods) + "}");
    const std::string tarnwick = TARNWICK_BINARY_DIR "/app/tarnwick";
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const pid_t pid = plasma_->start("tarnwick", {tarnwick}, {"QT_QPA_PLATFORM=wayland"}).pid();
        ASSERT_TRUE(eventually([&] { return hasPortalSession(pid); }, std::chrono::seconds(30)))
            << plasma_->logs();
        EXPECT_EQ(tarnwicksKeys(), std::vector<int>{kCtrlAltF5});
        // A press opens the panel, another closes it.
        const size_t before = windowsOf("tarnwick");
        ASSERT_TRUE(press());
        EXPECT_TRUE(eventually([&] { return windowsOf("tarnwick") == before + 1; }))
            << plasma_->log("tarnwick");
        ASSERT_TRUE(press());
        EXPECT_TRUE(eventually([&] { return windowsOf("tarnwick") == before; }));
        EXPECT_FALSE(settingsPageOpen());
        EXPECT_EQ(plasma_->log("tarnwick").find("Global hotkey"), std::string::npos)
            << plasma_->log("tarnwick");
        plasma_->stop("tarnwick");
    }
    EXPECT_FALSE(settingsPageOpen());
}

TEST_F(PlasmaShortcut, TheTakenDefaultIsNamedInSettingsAndARecordedOtherOneWorks) {
    SessionBus bus(plasma_->busAddress());
    ASSERT_TRUE(bus.connected());
    TrayHarness tray;
    tray.delegate->setKeyLayout(std::make_unique<UsKeyLayout>());
    tray.delegate->setHotKey(
        std::make_unique<GlobalHotKey>(std::make_unique<PortalHotKeyBackend>(bus.connection())));
    ASSERT_TRUE(tray.launch());
    TarnwickViewModel& model = tray.model();
    ASSERT_EVENTUALLY(model.settings().hotKeyStatus().problem == HotKeyStatus::Problem::taken);
    ASSERT_EVENTUALLY(!model.settings().hotKeyEnabled());
    EXPECT_EQ(model.settings().hotKeyConfig(), defaultShortcut) << "the default itself is kept";
    EXPECT_EQ(tarnwicksKeys(), std::vector<int>{}) << "Plasma gave it no key";

    tray.delegate->openSettings();
    ui::SettingsWindow& settings = *tray.delegate->settingsWindow();
    settings.tabs().setCurrentIndex(1);
    auto* note = settings.findChild<QLabel*>(QStringLiteral("shortcutNote"));
    ASSERT_TRUE(note);
    EXPECT_EVENTUALLY(note->isVisible());
    EXPECT_EQ(note->text(),
              "Alt+Super+P is taken by another program. Record another shortcut to use instead.");
    QDir().mkpath(QStringLiteral(TARNWICK_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(settings.grab().save(
        QStringLiteral(TARNWICK_BINARY_DIR "/screenshots/plasma-shortcut-taken.png")));

    // Recorded in Settings, with no file edited: Ctrl+Alt+F5 is on, in force in Plasma, and
    // its press opens the panel.
    auto* recorder = settings.findChild<ui::HotKeyRecorder*>(QStringLiteral("hotKeyRecorder"));
    ASSERT_TRUE(recorder);
    ASSERT_TRUE(recorder->isEnabled());
    QTest::mouseClick(recorder, Qt::LeftButton);
    ASSERT_TRUE(model.settings().isRecordingHotKey());
    QTest::keyClick(recorder, Qt::Key_F5, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(model.settings().hotKeyEnabled());
    ASSERT_EVENTUALLY(tray.delegate->hotKey()->isActive());
    EXPECT_EQ(model.settings().hotKeyStatus(),
              (HotKeyStatus{HotKeyStatus::Problem::none, "Ctrl+Alt+F5"}));
    EXPECT_EQ(tarnwicksKeys(), std::vector<int>{kCtrlAltF5});
    EXPECT_FALSE(note->isVisible());
    EXPECT_EQ(recorder->text(), "Ctrl+Alt+F5");
    EXPECT_TRUE(settings.grab().save(
        QStringLiteral(TARNWICK_BINARY_DIR "/screenshots/plasma-shortcut-recorded.png")));

    ASSERT_FALSE(tray.panel().isVisible());
    ASSERT_TRUE(press());
    EXPECT_EVENTUALLY(tray.panel().isVisible());
    EXPECT_FALSE(settingsPageOpen());
}

} // namespace
} // namespace tarnwick::testing
