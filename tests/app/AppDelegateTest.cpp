/*
 * Drives the tray delegate against a fake desktop and checks what the user would see: where the
 * panel opens, what closes it, how it follows its content, and how the icon, the shortcut and the
 * settings window act on it. Each test sets up its own TrayHarness, calls launch() and then emits
 * the signals a tray host, the panel or the model would. Much of the work runs on a later turn of
 * the event loop, so tests wait with ASSERT_EVENTUALLY for a change and call settle() before
 * checking that nothing happened. The shortcut tests read a log shared with a fake backend.
 */
#include "app/tray/GlobalHotKey.hpp"
#include "app/tray/MenuPanel.hpp"
#include "tests/app/TrayTestSupport.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "ui/menu/MenuWindowChrome.hpp"
#include "ui/settings/SettingsWindow.hpp"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace tarnwick::testing {
namespace {

using tray::AppDelegate;
using tray::MenuPanel;

// Counts one kind of event arriving at an object.
class EventCounter : public QObject {
public:
    EventCounter(QObject& watched, QEvent::Type type) : type_(type) {
        watched.installEventFilter(this);
    }
    // Answers false so that the event goes on to the object and counting changes nothing. A key
    // that is consumed before it gets to the watched object is not counted, which is what the
    // keyboard test relies on.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) ++count;
        return false;
    }
    int count = 0;

private:
    QEvent::Type type_;
};

// Asked of the chrome instead of written down, as it depends on the content; 470 is the panel's
// width, and fractions are cut off.
int naturalHeight(TrayHarness& tray) {
    return int(tray.panel().chrome().sizeThatFits(470).height());
}

// A size the content reports, as the chrome reports its own.
void reportContentSize(TrayHarness& tray, double width, double height) {
    emit tray.panel().chrome().contentSizeChanged(QSizeF(width, height));
}

// A single click as the tray host signals it. It toggles, so a second call closes the panel.
void trigger(TrayHarness& tray) {
    emit tray.desktop.item->activated(QSystemTrayIcon::Trigger);
}

// Several passes, so that work queued by other queued work gets its turn too. It serves checks
// that something did not happen, where there is no change to wait for.
void settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// What the shortcut's backend was asked, and how it answers.
struct ShortcutLog {
    // Set while a handler is installed; press() calls it in place of the system.
    HotKeyBackend::PressHandler handler;
    // The combination in force now; empty when there is none.
    std::optional<HotKeyConfig> registered;
    std::vector<std::optional<HotKeyConfig>> states; // after each register or unregister
    // 0 lets a registration succeed, and another value makes it fail with `problem`.
    int registerStatus = 0;
    HotKeyStatus::Problem problem = HotKeyStatus::Problem::refused; // of a failed registration
    std::string assigned;
};

// Takes its answers from the log and writes each call back into it, so a test can change the
// outcome of the next registration at any time.
class FakeHotKeyBackend final : public HotKeyBackend {
public:
    explicit FakeHotKeyBackend(std::shared_ptr<ShortcutLog> log) : log_(std::move(log)) {}
    int installHandler(PressHandler handler) override {
        log_->handler = std::move(handler);
        return 0;
    }
    void removeHandler() override { log_->handler = nullptr; }
    // A failed registration leaves `registered` as it was but still adds an entry to `states`.
    // Only unregistering empties it.
    int registerHotKey(const HotKeyConfig& config, HotKeyId) override {
        if (log_->registerStatus == 0) log_->registered = config;
        log_->states.push_back(log_->registered);
        return log_->registerStatus;
    }
    int unregisterHotKey() override {
        log_->registered.reset();
        log_->states.push_back(log_->registered);
        return 0;
    }
    // Ignores the status: for this fake, the tests' 10 and 200 matter only in not being 0, and the
    // log names the problem.
    HotKeyStatus::Problem problemOf(int) const override { return log_->problem; }
    std::string assignedTrigger() const override { return log_->assigned; }

private:
    // Shared because the backend is handed over to the delegate, while the test keeps reading and
    // changing the log.
    std::shared_ptr<ShortcutLog> log_;
};

// The tests call this before launch(), so that the launch already registers with the fake. The
// returned log is the test's only hold on the backend.
std::shared_ptr<ShortcutLog> giveShortcut(TrayHarness& tray) {
    auto log = std::make_shared<ShortcutLog>();
    tray.delegate->setHotKey(
        std::make_unique<GlobalHotKey>(std::make_unique<FakeHotKeyBackend>(log)));
    return log;
}

// Calls the handler as the system would and expects 0 back. ASSERT_TRUE returns from this helper
// only, so without a handler the test is marked as failed but its remaining lines still run.
void press(ShortcutLog& log) {
    ASSERT_TRUE(log.handler);
    EXPECT_EQ(log.handler(GlobalHotKey::hotKeyID), 0);
}

// Walks through one life of the panel: opened and closed by single clicks, reopened by a lone
// double click, then opened once more without a compositor. Each opening and closing is also
// checked in the model, whose menu state has to follow the panel.
TEST(AppDelegate, TheIconTogglesThePanelPlacedUnderIt) {
    TrayHarness tray;
    ASSERT_TRUE(tray.launch());
    // Centred on this icon, at x 1811, the panel would run from 1576 to 2046, past the right edge.
    // It is pushed left to start at 1438 and end at 1908. Its top is the icon's bottom, 4 + 22 =
    // 26, plus 2.
    tray.desktop.item->rect = QRect(1800, 4, 22, 22);
    EXPECT_TRUE(tray.desktop.item->visible);
    EXPECT_FALSE(tray.panel().isVisible());

    trigger(tray);
    ASSERT_TRUE(tray.panel().isVisible());
    EXPECT_TRUE(tray.model().navigation().isMenuOpen());
    EXPECT_TRUE(tray.model().scanCycle().fastTimer() &&
                tray.model().scanCycle().fastTimer()->isActive());
    EXPECT_FALSE(tray.model().navigation().keyboardNavigationActive());
    // Right end of the bar: 12 inside the right edge, 2 below the icon.
    ASSERT_EVENTUALLY_EQ(tray.panel().geometry(), QRect(1438, 28, 470, naturalHeight(tray)));
    // The anchor holds the panel's top edge with the sign turned: y 28 counted downwards is -28
    // here.
    ASSERT_TRUE(tray.panel().site());
    EXPECT_EQ(tray.panel().site()->anchor, (tray::PanelAnchor{tray::TrayEdge::top, -28}));
    EXPECT_TRUE(tray.panel().chrome().isTranslucent());
    EXPECT_GE(tray.desktop.keptOutOfTaskbar, 1);
    EXPECT_EQ(tray.panel().windowType(), Qt::Tool);

    // A host's double click sends a Trigger first; the double click itself changes nothing.
    emit tray.desktop.item->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(tray.panel().isVisible());

    trigger(tray);
    EXPECT_FALSE(tray.panel().isVisible());
    EXPECT_FALSE(tray.model().navigation().isMenuOpen());
    EXPECT_FALSE(tray.panel().site());

    // A click on the icon soon after the panel closed arrives as a double click alone (and
    // GNOME's AppIndicator activates only so): it opens the panel.
    emit tray.desktop.item->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(tray.panel().isVisible());
    trigger(tray);
    EXPECT_FALSE(tray.panel().isVisible());

    // Without a compositor the panel is opaque, its corners cut by a mask.
    tray.desktop.compositing = false;
    // The left end this time: centring at x 15 would start the panel at -220, so it is held at 12.
    tray.desktop.item->rect = QRect(4, 4, 22, 22);
    trigger(tray);
    ASSERT_EVENTUALLY_EQ(tray.panel().geometry(), QRect(12, 28, 470, naturalHeight(tray)));
    EXPECT_FALSE(tray.panel().chrome().isTranslucent());
    EXPECT_FALSE(tray.panel().mask().isEmpty());
    EXPECT_FALSE(tray.panel().mask().contains(QPoint(0, 0)));
}

TEST(AppDelegate, WithoutIconGeometryThePanelOpensAtThePointer) {
    TrayHarness tray;
    ASSERT_TRUE(tray.launch());
    // The panel is centred on the pointer, 1000 - 235 = 765, and opens just below it, at 203.
    tray.desktop.pointer = QPoint(1000, 200); // on the icon's menu, below the bar
    emit tray.desktop.item->openRequested();
    ASSERT_TRUE(tray.panel().isVisible());
    ASSERT_EVENTUALLY_EQ(tray.panel().geometry(), QRect(765, 203, 470, naturalHeight(tray)));
    // The menu opens, it never closes.
    emit tray.desktop.item->openRequested();
    EXPECT_TRUE(tray.panel().isVisible());
}

TEST(AppDelegate, WhereTheHostSaysTheIconWasClickedThePanelOpensThereNotAtThePointer) {
    TrayHarness tray;
    ASSERT_TRUE(tray.launch());
    tray.desktop.pointer = QPoint(100, 700); // the pointer is elsewhere (or unknown on Wayland)
    // The click at x 1000 gives 1000 - 235 = 765. Going by the pointer at 100 would have put the
    // panel at the left edge.
    tray.desktop.item->clickedAt = QPoint(1000, 15);
    trigger(tray);
    ASSERT_TRUE(tray.panel().isVisible());
    ASSERT_EVENTUALLY_EQ(tray.panel().geometry(), QRect(765, 32, 470, naturalHeight(tray)));
}

// Starts without a tray in four ways. Only a start that is neither automatic nor told to expect a
// tray opens the window at once; the other three wait with nothing on screen. The wait of 30
// seconds is far longer than the test, so it cannot run out and open the window by itself.
TEST(AppDelegate, WithoutATrayInSightOnlyAnAutostartWaitsForOne) {
    struct Case {
        bool autostarted;
        bool trayExpected; // a StatusNotifier watcher without a host yet
        bool windowAtOnce;
    };
    for (const Case c : {Case{false, false, true}, Case{true, false, false},
                         Case{false, true, false}, Case{true, true, false}}) {
        TrayHarness tray(false,
                         {.trayWaitMs = 30'000, .trayPollMs = 10, .autostarted = c.autostarted});
        tray.desktop.trayExpected = c.trayExpected;
        ASSERT_TRUE(tray.launch());
        settle();
        EXPECT_EQ(tray.panel().isVisible(), c.windowAtOnce)
            << "autostarted " << c.autostarted << ", expected " << c.trayExpected;
        EXPECT_EQ(tray.delegate->mode(),
                  c.windowAtOnce ? AppDelegate::Mode::window : AppDelegate::Mode::waitingForTray);
        if (c.windowAtOnce) {
            EXPECT_EQ(tray.panel().presentation(), MenuPanel::Presentation::window);
        }
        // The tray that comes takes the icon, and the window closes.
        tray.desktop.trayAvailable = true;
        // No event loop turn passes between this signal and the checks, so the signal itself has
        // to bring the change, not the 10 ms poll.
        emit tray.desktop.item->hostChanged();
        EXPECT_EQ(tray.delegate->mode(), AppDelegate::Mode::tray);
        EXPECT_TRUE(tray.desktop.item->visible);
        EXPECT_FALSE(tray.panel().isVisible());
    }
}

TEST(AppDelegate, RequestsAndLostActivationCloseThePanel) {
    TrayHarness tray;
    ASSERT_TRUE(tray.launch());
    tray.desktop.item->rect = QRect(950, 4, 22, 22);

    trigger(tray);
    ASSERT_TRUE(tray.panel().isVisible());
    emit tray.model().closePopoverRequested();
    EXPECT_TRUE(tray.panel().isVisible()) << "delivered on a later turn";
    ASSERT_EVENTUALLY(!tray.panel().isVisible());
    EXPECT_FALSE(tray.model().navigation().isMenuOpen());

    // Where clicks elsewhere can be watched, another window taking the focus (the browser or
    // terminal the panel just opened) leaves the panel open, and a click elsewhere closes it;
    // clicks on the panel or the icon do not.
    trigger(tray);
    // The panel has to hold the focus first, or the window shown next could not take it away.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tray.panel()));
    ASSERT_TRUE(tray.desktop.clickMonitor->isRunning());
    QWidget elsewhere;
    // Covers x 100 to 199, well clear of the panel, which starts at 726. The last click, at 150,
    // 550, therefore falls on this window and on neither the panel nor the icon.
    elsewhere.setGeometry(100, 500, 100, 100);
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_EVENTUALLY(elsewhere.isActiveWindow());
    settle();
    EXPECT_TRUE(tray.panel().isVisible()) << "closed on losing the focus";
    // The second point lies on the icon, which covers x 950 to 971 and y 4 to 25. The monitor
    // reports no position, so the pointer is moved before each click.
    for (const QPoint& ours : {tray.panel().geometry().center(), QPoint(960, 14)}) {
        tray.desktop.pointer = ours;
        tray.desktop.clickMonitor->click();
        settle();
        EXPECT_TRUE(tray.panel().isVisible()) << ours.x() << ", " << ours.y();
    }
    tray.desktop.pointer = QPoint(150, 550);
    tray.desktop.clickMonitor->click();
    ASSERT_EVENTUALLY(!tray.panel().isVisible());
    EXPECT_FALSE(tray.model().navigation().isMenuOpen());
    EXPECT_FALSE(tray.desktop.clickMonitor->isRunning()) << "watched only while open";
}

// The counterpart of the test above: with no way to see clicks elsewhere, the loss of focus is the
// sign that the user has turned away. The monitor is taken away before launch().
TEST(AppDelegate, WithoutAClickMonitorLosingTheFocusClosesThePanel) {
    TrayHarness tray;
    tray.desktop.clickMonitorAvailable = false;
    ASSERT_TRUE(tray.launch());
    tray.desktop.item->rect = QRect(950, 4, 22, 22);
    trigger(tray);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tray.panel()));
    QWidget elsewhere;
    elsewhere.setGeometry(100, 500, 100, 100);
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_EVENTUALLY(!tray.panel().isVisible());
    EXPECT_FALSE(tray.model().navigation().isMenuOpen());
}

// The icon gives no rectangle here, so the click monitor cannot tell that the press was on the
// icon and the panel closes. The host then reports the same click as an activation, which must be
// ignored once, or the panel would reopen at the very click meant to close it.
TEST(AppDelegate, TheClickThatClosedThePanelDoesNotReopenItFromAHostWithoutGeometry) {
    TrayHarness tray;
    ASSERT_TRUE(tray.launch());
    tray.desktop.pointer = QPoint(1000, 14); // the icon of a StatusNotifier host
    emit tray.desktop.item->activated(QSystemTrayIcon::Trigger);
    ASSERT_TRUE(tray.panel().isVisible());
    // The press on the icon reaches the monitor first, then the host activates the icon.
    tray.desktop.clickMonitor->click();
    ASSERT_EVENTUALLY(!tray.panel().isVisible());
    emit tray.desktop.item->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(tray.panel().isVisible());
    emit tray.desktop.item->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(tray.panel().isVisible()) << "the next click opens it";
}

TEST(AppDelegate, ASizeReportReplacesThePanelOnceOnTheNextTurn) {
    TrayHarness tray;
    ASSERT_TRUE(tray.launch());
    tray.desktop.item->rect = QRect(950, 4, 22, 22);
    trigger(tray);
    ASSERT_EVENTUALLY_EQ(tray.panel().geometry(), QRect(726, 28, 470, naturalHeight(tray)));
    settle();

    // Made after the panel has settled, so that the resizes of the opening are not counted.
    EventCounter resizes(tray.panel(), QEvent::Resize);
    reportContentSize(tray, 470, 333);
    // Resizing waits for the next turn, so the old height still stands right after the signal.
    EXPECT_EQ(tray.panel().height(), naturalHeight(tray)) << "not within the report";
    ASSERT_EVENTUALLY_EQ(tray.panel().geometry(), QRect(726, 28, 470, 333));
    EXPECT_EQ(resizes.count, 1);
    // The same size again, then an empty one and one of negative height: none may cause a resize.
    reportContentSize(tray, 470, 333);
    reportContentSize(tray, 0, 0);
    reportContentSize(tray, 470, -5);
    settle();
    EXPECT_EQ(resizes.count, 1) << "equal and empty sizes are ignored";

    // Taller than the room: cut to it, the top stays.
    reportContentSize(tray, 470, 5000);
    // From 28 down to 1068, however much the content asks for.
    ASSERT_EVENTUALLY_EQ(tray.panel().geometry(), QRect(726, 28, 470, 1040));

    // A report while closed is kept only; the next opening measures afresh.
    trigger(tray);
    reportContentSize(tray, 470, 250);
    // The closed panel remembers the 250 but does not open with it, as the check after the next
    // click shows.
    EXPECT_EQ(tray.panel().contentSize(), (tray::Size{470, 250}));
    trigger(tray);
    ASSERT_EVENTUALLY_EQ(tray.panel().geometry(), QRect(726, 28, 470, naturalHeight(tray)));
}

TEST(AppDelegate, OnABottomBarTheHeaderStaysUnderThePointerWhenTheContentShrinks) {
    TrayHarness tray;
    // A screen 1080 high with 1050 usable leaves a bar of 30 at the bottom, where the icon sits at
    // y 1054.
    tray.desktop.screens = {{down(0, 0, 1920, 1080), down(0, 0, 1920, 1050), 0}};
    ASSERT_TRUE(tray.launch());
    tray.desktop.item->rect = QRect(950, 1054, 22, 22);
    reportContentSize(tray, 470, 300);
    trigger(tray);
    // Opening measures the content afresh, so the 300 is reported again now that the panel is
    // open. Its bottom is then 752 + 300 = 1052, 2 above the icon.
    reportContentSize(tray, 470, 300);
    ASSERT_EVENTUALLY_EQ(tray.panel().geometry(), QRect(726, 752, 470, 300));

    // The pointer on the header's switch: the header keeps its place, the bottom rises.
    tray.desktop.pointer = QPoint(1150, 770);
    reportContentSize(tray, 470, 229);
    // The top stays at 752 and the bottom rises from 1052 to 981, so the switch does not slip away
    // from under the pointer.
    ASSERT_EVENTUALLY_EQ(tray.panel().geometry(), QRect(726, 752, 470, 229));
    reportContentSize(tray, 470, 300);
    ASSERT_EVENTUALLY_EQ(tray.panel().geometry(), QRect(726, 752, 470, 300));
    // At the footer the panel keeps standing on the bar.
    tray.desktop.pointer = QPoint(1150, 1040);
    reportContentSize(tray, 470, 229);
    // With the pointer near the bottom it is the lower edge that holds: 823 + 229 is again 1052,
    // and the top comes down by 71.
    ASSERT_EVENTUALLY_EQ(tray.panel().geometry(), QRect(726, 823, 470, 229));
}

TEST(AppDelegate, TheTooltipFollowsTheCountOnlyWhenItChanges) {
    TrayHarness tray;
    ASSERT_TRUE(tray.launch());
    auto& counts = tray.desktop.item->counts;
    // The list records each count the icon is given, so a needless update would show up as an
    // extra entry.
    ASSERT_EVENTUALLY_EQ(counts, (std::vector<qsizetype>{0}));

    tray.model().navigation().setProcesses(trayRows(3));
    EXPECT_EQ(counts.size(), 1u) << "delivered on a later turn";
    ASSERT_EVENTUALLY_EQ(counts, (std::vector<qsizetype>{0, 3}));
    // Other rows, then the first ones again, but three each time: the icon must not be told
    // anything.
    tray.model().navigation().setProcesses(trayRows(3, 200));
    tray.model().navigation().setProcesses(trayRows(3));
    settle();
    EXPECT_EQ(counts, (std::vector<qsizetype>{0, 3}));
    tray.model().navigation().setProcesses(trayRows(12));
    ASSERT_EVENTUALLY_EQ(counts, (std::vector<qsizetype>{0, 3, 12}));
    EXPECT_EQ(tray.panel().windowTitle(), "Tarnwick (12)");
    tray.model().navigation().setProcesses({});
    ASSERT_EVENTUALLY_EQ(counts, (std::vector<qsizetype>{0, 3, 12, 0}));
    EXPECT_EQ(tray.panel().windowTitle(), "Tarnwick");

    // A search narrows the panel's rows, not the count of the servers.
    tray.model().navigation().setSearchText("3001");
    tray.model().navigation().setProcesses(trayRows(5));
    // One row of five matches the search, yet the icon and the title go on to say 5.
    ASSERT_EQ(tray.model().navigation().visibleProcesses().size(), 1u);
    ASSERT_EVENTUALLY_EQ(counts, (std::vector<qsizetype>{0, 3, 12, 0, 5}));
    EXPECT_EQ(tray.panel().windowTitle(), "Tarnwick (5)");
}

TEST(AppDelegate, KeyboardNavigationTakesTheKeysItConsumesBeforeAnyControl) {
    TrayHarness tray;
    ASSERT_TRUE(tray.launch());
    tray.desktop.item->rect = QRect(950, 4, 22, 22);
    QSignalSpy scanned(&tray.model().scanCycle(), &ScanCycle::scanFinished);
    tray.delegate->openPanel(true);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tray.panel()));
    // Without this wait the scan could replace the rows set next and the selection with them.
    ASSERT_EVENTUALLY(!scanned.isEmpty()); // the opening's scan has published
    tray.model().navigation().setProcesses(trayRows(3));
    tray.model().navigation().syncSelection(true);
    ASSERT_EQ(tray.model().navigation().selectedProcessID(), "100-3000");
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && tray.panel().isAncestorOf(focus));
    // Watches the control that has the focus, so it counts just those keys that navigation let
    // through.
    EventCounter reached(*focus, QEvent::KeyPress);
    QWindow* window = tray.panel().windowHandle();

    // Sent to the window instead of the control, so that the key takes the way of a real one and
    // navigation can catch it first.
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(tray.model().navigation().selectedProcessID(), "101-3001");
    EXPECT_EQ(reached.count, 0);
    QTest::keyClick(window, Qt::Key_X);
    EXPECT_EQ(reached.count, 1) << "a key navigation does not use goes on to the controls";
    // The modifier makes this two key presses, so the count goes from 1 to 3, and the selection
    // stays although plain Down would move it.
    QTest::keyClick(window, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(reached.count, 3) << "the Control key and Ctrl+Down";
    EXPECT_EQ(tray.model().navigation().selectedProcessID(), "101-3001");

    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(reached.count, 3);
    ASSERT_EVENTUALLY(!tray.panel().isVisible());
    EXPECT_FALSE(tray.model().navigation().keyboardNavigationActive());

    // Opened by the icon, navigation is off and every key reaches the controls.
    trigger(tray);
    // The offscreen platform still counts the hidden panel as its focus window, so it never
    // activates it again by itself.
    QApplication::setActiveWindow(&tray.panel());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tray.panel()));
    // Looked up anew, since the focus may be on another control after reopening.
    QWidget* second = QApplication::focusWidget();
    ASSERT_TRUE(second);
    EventCounter passed(*second, QEvent::KeyPress);
    QTest::keyClick(tray.panel().windowHandle(), Qt::Key_Down);
    EXPECT_EQ(passed.count, 1);
    EXPECT_TRUE(tray.panel().isVisible());
}

TEST(AppDelegate, TheShortcutOpensThePanelForTheKeyboardAndClosesIt) {
    TrayHarness tray;
    const auto shortcut = giveShortcut(tray);
    ASSERT_TRUE(tray.launch());
    tray.desktop.item->rect = QRect(950, 4, 22, 22);
    ASSERT_EVENTUALLY_EQ(shortcut->registered, std::optional(defaultShortcut));
    tray.model().navigation().setProcesses(trayRows(2));
    // As the panel opens, before the opening's own scan can publish other rows.
    std::optional<std::string> selectedOnOpening;
    QObject watch; // ends the connection before the variable goes
    // The signal comes on closing too; asking for both flags records the selection only when the
    // panel opens for the keyboard.
    QObject::connect(&tray.model().navigation(), &Navigation::isMenuOpenChanged, &watch, [&] {
        if (tray.model().navigation().isMenuOpen() &&
            tray.model().navigation().keyboardNavigationActive())
            selectedOnOpening = tray.model().navigation().selectedProcessID();
    });

    press(*shortcut);
    // The handler only queues the toggle, so nothing has changed when it returns.
    EXPECT_FALSE(tray.panel().isVisible()) << "the press runs on a later turn";
    ASSERT_EVENTUALLY(tray.panel().isVisible());
    EXPECT_TRUE(tray.model().navigation().keyboardNavigationActive());
    EXPECT_EQ(selectedOnOpening, std::optional<std::string>("100-3000"));

    press(*shortcut);
    ASSERT_EVENTUALLY(!tray.panel().isVisible());
    EXPECT_FALSE(tray.model().navigation().keyboardNavigationActive());

    // Opened by the icon, the shortcut closes it too.
    trigger(tray);
    ASSERT_TRUE(tray.panel().isVisible());
    // Called directly, without the backend, so the toggle takes effect at once.
    tray.delegate->toggleFromShortcut();
    EXPECT_FALSE(tray.panel().isVisible());
}

// Follows an outcome from the terminal action to the message at the icon, which is the only place
// the user is told.
TEST(AppDelegate, ARowsTerminalThatDidNotComeToTheFrontIsToldByTheIcon) {
    TrayHarness tray;
    ASSERT_TRUE(tray.launch());
    tray.machine.focusOutcome = {TerminalOutcome::Window::notRaised};
    PortProcess row = trayRow(10, 3000);
    row.terminal = {TerminalKind::terminal, "pts/10"};
    tray.model().actions().showTerminal(row);
    ASSERT_EVENTUALLY(!tray.desktop.item->messages.isEmpty());
    // What follows the second colon is terminalProblem's text for notRaised; the rest is put
    // around it.
    EXPECT_EQ(tray.desktop.item->messages,
              QStringList{"Port 3000: cannot show its terminal: the desktop did not bring its "
                          "window to the front (sway, for one, only marks it as wanting "
                          "attention)."});

    // The default outcome is a window that was shown, for which terminalProblem gives nothing.
    tray.machine.focusOutcome = {};
    tray.model().actions().showTerminal(row);
    settle();
    EXPECT_EQ(tray.desktop.item->messages.size(), 1) << "nothing to tell when it came";
}

// Two failures with different results: without the service the preference stays on and only the
// registration is missing, while a taken combination switches the preference itself off.
TEST(AppDelegate, ASessionWithoutTheServiceKeepsTheWishAndATakenCombinationSwitchesItOff) {
    TrayHarness tray;
    const auto shortcut = giveShortcut(tray);
    shortcut->registerStatus = 200;
    shortcut->problem = HotKeyStatus::Problem::unavailable;
    ASSERT_TRUE(tray.launch());
    ASSERT_EVENTUALLY(tray.model().settings().hotKeyStatus().problem ==
                      HotKeyStatus::Problem::unavailable);
    settle();
    EXPECT_TRUE(tray.model().settings().hotKeyEnabled())
        << "kept for a session that has the service";
    EXPECT_FALSE(tray.delegate->hotKey()->isActive());

    // The desktop assigns the trigger it names.
    shortcut->registerStatus = 0;
    shortcut->assigned = "Meta+Alt+P";
    // The setting is on already, but setting it again makes a new attempt, which now succeeds.
    tray.model().settings().setHotKeyEnabled(true);
    ASSERT_EVENTUALLY(tray.model().settings().hotKeyStatus() ==
                      (HotKeyStatus{HotKeyStatus::Problem::none, "Meta+Alt+P"}));

    // Taken: off, with the reason; another combination turns it back on.
    shortcut->registerStatus = 10;
    shortcut->problem = HotKeyStatus::Problem::taken;
    shortcut->assigned.clear();
    tray.model().settings().setHotKeyEnabled(true);
    ASSERT_EVENTUALLY(!tray.model().settings().hotKeyEnabled());
    settle();
    EXPECT_EQ(tray.model().settings().hotKeyStatus().problem, HotKeyStatus::Problem::taken);
    // Emptied by unregistering; the failed attempt alone would have left the earlier combination
    // in the log.
    EXPECT_FALSE(shortcut->registered);
    EXPECT_EQ(tray.model().settings().hotKeyConfig(), defaultShortcut)
        << "the default itself is kept";

    shortcut->registerStatus = 0;
    // After a refusal, a new combination also turns the shortcut on again. One chosen after the
    // user switched it off does not, as the next test shows.
    const HotKeyConfig other{96, HotKeyConfig::control | HotKeyConfig::option};
    tray.model().settings().setHotKeyConfig(other);
    ASSERT_EVENTUALLY_EQ(shortcut->registered, std::optional(other));
    EXPECT_TRUE(tray.model().settings().hotKeyEnabled());
    EXPECT_EQ(tray.model().settings().hotKeyStatus(), HotKeyStatus{});
}

TEST(AppDelegate, TheShortcutIsRegisteredOnlyWhileEnabledAndNotRecording) {
    TrayHarness tray;
    const auto shortcut = giveShortcut(tray);
    ASSERT_TRUE(tray.launch());
    ASSERT_EVENTUALLY_EQ(shortcut->registered, std::optional(defaultShortcut));
    GlobalHotKey& hotKey = *tray.delegate->hotKey();
    EXPECT_TRUE(hotKey.isActive());

    const HotKeyConfig other{0, HotKeyConfig::control | HotKeyConfig::shift};
    // One change to the settings and the combination that should be registered after it, empty for
    // none.
    struct Step {
        const char* what;
        std::function<void(Settings&)> change;
        std::optional<HotKeyConfig> registered;
    };
    // The steps build on each other. The combination chosen while recording is not registered
    // until recording ends, and the one chosen while off waits until the shortcut is switched on.
    const std::vector<Step> steps = {
        {"recording", [](auto& m) { m.setIsRecordingHotKey(true); }, std::nullopt},
        {"a new combination while recording", [&](auto& m) { m.setHotKeyConfig(other); },
         std::nullopt},
        {"recording ends", [](auto& m) { m.setIsRecordingHotKey(false); }, other},
        {"switched off", [](auto& m) { m.setHotKeyEnabled(false); }, std::nullopt},
        {"a new combination while off", [](auto& m) { m.setHotKeyConfig(defaultShortcut); },
         std::nullopt},
        {"switched on", [](auto& m) { m.setHotKeyEnabled(true); }, defaultShortcut},
    };
    for (const auto& step : steps) {
        step.change(tray.model().settings());
        settle();
        // The registration and the delegate's own view of it have to agree after each step.
        EXPECT_EQ(shortcut->registered, step.registered) << step.what;
        EXPECT_EQ(hotKey.isActive(), step.registered.has_value()) << step.what;
    }

    // An unchanged assignment registers again: unregister, then register.
    shortcut->states.clear();
    // Cleared just above, the log shows this call alone: an empty entry for the unregistering,
    // then the default combination.
    tray.model().settings().setHotKeyEnabled(true);
    settle();
    EXPECT_EQ(shortcut->states,
              (std::vector<std::optional<HotKeyConfig>>{std::nullopt, defaultShortcut}));

    // A combination the system refuses switches the preference off, which unregisters.
    shortcut->registerStatus = 10;
    tray.model().settings().setHotKeyConfig(other);
    ASSERT_EVENTUALLY(!tray.model().settings().hotKeyEnabled());
    settle();
    EXPECT_FALSE(shortcut->registered);
    EXPECT_FALSE(hotKey.isActive());
    EXPECT_EQ(tray.model().settings().hotKeyConfig(), other) << "the combination itself is kept";

    // While off, presses that still arrive open nothing.
    shortcut->registerStatus = 0;
    // The handler is still installed while the shortcut is off, so the press is taken and
    // answered, but must have no effect.
    press(*shortcut);
    settle();
    EXPECT_FALSE(tray.panel().isVisible());
}

TEST(AppDelegate, ThePanelAndTheIconsMenuOpenOneSettingsWindow) {
    TrayHarness tray;
    ASSERT_TRUE(tray.launch());
    tray.desktop.item->rect = QRect(950, 4, 22, 22);
    EXPECT_FALSE(tray.delegate->settingsWindow()) << "made only when asked for";

    trigger(tray);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tray.panel()));
    auto* button = tray.panel().findChild<QWidget*>("settingsButton");
    ASSERT_TRUE(button);
    // With the click monitor available, losing the focus leaves the panel open, so its closing
    // below has to come from the request for the settings.
    QTest::mouseClick(button, Qt::LeftButton);
    ui::SettingsWindow* window = tray.delegate->settingsWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Tarnwick Settings");
    ASSERT_EVENTUALLY(window->isActiveWindow());
    EXPECT_EVENTUALLY(!tray.panel().isVisible()) << "the panel gives way to the window";

    // Closed, then asked for from the icon's menu: the same window comes back to the front.
    window->close();
    ASSERT_FALSE(window->isVisible());
    emit tray.desktop.item->settingsRequested();
    // The same pointer shows that closing only hid the window and that asking again, hidden or
    // not, makes no second one.
    EXPECT_EQ(tray.delegate->settingsWindow(), window);
    EXPECT_TRUE(window->isVisible());
    emit tray.desktop.item->settingsRequested();
    EXPECT_EQ(tray.delegate->settingsWindow(), window);
}

TEST(AppDelegate, WithoutATrayHostThePanelStandsAsAWindowUntilOneComes) {
    // With no time to wait for a tray, the panel becomes a window right after launch.
    TrayHarness tray(false, {.trayWaitMs = 0, .trayPollMs = 10});
    ASSERT_TRUE(tray.launch());
    ASSERT_EVENTUALLY(tray.panel().isVisible());
    EXPECT_EQ(tray.delegate->mode(), AppDelegate::Mode::window);
    EXPECT_FALSE(tray.desktop.item->visible);
    EXPECT_EQ(tray.panel().presentation(), MenuPanel::Presentation::window);
    // A popup has no frame, but a window needs one for the user to move and close it.
    EXPECT_FALSE(tray.panel().windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(tray.panel().windowTitle(), "Tarnwick");
    EXPECT_EQ(tray.panel().width(), 470);
    EXPECT_TRUE(tray.model().navigation().isMenuOpen());
    EXPECT_EQ(tray.desktop.keptOutOfTaskbar, 0) << "an ordinary window stays in the taskbar";

    // Closing hides it; a second start brings it back; losing activation leaves it alone.
    tray.panel().close();
    EXPECT_FALSE(tray.panel().isVisible());
    EXPECT_FALSE(tray.model().navigation().isMenuOpen());
    // Stands for the second start of the program.
    tray.delegate->showPanel();
    EXPECT_TRUE(tray.panel().isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tray.panel()));
    // The window follows its content's size where it stands.
    const QPoint standing = tray.panel().pos();
    reportContentSize(tray, 470, 333);
    ASSERT_EVENTUALLY_EQ(tray.panel().size(), QSize(470, 333));
    // A popup would be placed anew by its icon; the window keeps the position the user gave it,
    // and has no site.
    EXPECT_EQ(tray.panel().pos(), standing);
    EXPECT_FALSE(tray.panel().site());
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    settle();
    EXPECT_TRUE(tray.panel().isVisible());

    // A tray host appears: the icon shows and the panel becomes the tray's again.
    tray.desktop.trayAvailable = true;
    // No hostChanged is emitted here, so the 10 ms poll has to find the tray.
    ASSERT_EVENTUALLY(tray.delegate->mode() == AppDelegate::Mode::tray);
    EXPECT_TRUE(tray.desktop.item->visible);
    EXPECT_FALSE(tray.panel().isVisible());
    EXPECT_EQ(tray.panel().presentation(), MenuPanel::Presentation::popup);
    tray.desktop.item->rect = QRect(950, 4, 22, 22);
    trigger(tray);
    ASSERT_EVENTUALLY_EQ(tray.panel().geometry(), QRect(726, 28, 470, naturalHeight(tray)));
}

TEST(AppDelegate, QuitComesFromThePanelAndFromTheIconsMenu) {
    TrayHarness tray;
    ASSERT_TRUE(tray.launch());
    // The delegate only passes the wish on, once for each source, so the test can count it without
    // the program ending.
    QSignalSpy quit(tray.delegate.get(), &AppDelegate::quitRequested);
    emit tray.desktop.item->quitRequested();
    EXPECT_EQ(quit.size(), 1);
    emit tray.panel().chrome().quitRequested();
    EXPECT_EQ(quit.size(), 2);
}

} // namespace
} // namespace tarnwick::testing
