/*
 * Tests the global hot key against an X server of the test's own. xdotool presses keys, the server
 * sends the grabbed ones to the fixture's xcb connection, and pumpInto() hands those events to the
 * backend's native event filter, which ends in the activation callback or an opened panel. No
 * press is noticed until the test pumps. For conflicts, a second connection grabs a combination
 * before the backend tries to. The last test needs no server, as it gives the backend no
 * connection at all.
 */
#include "app/tray/GlobalHotKey.hpp"
#include "app/tray/MenuPanel.hpp"
#include "app/tray/linux/X11HotKeyBackend.hpp"

#include "tests/app/TrayTestSupport.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/UsKeyLayout.hpp"
#include "tests/terminal/DesktopSession.hpp"
#include "ui/settings/HotKeyRecorder.hpp"
#include "ui/settings/SettingsWindow.hpp"

#include <QLabel>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace tarnwick {
namespace {

using testing::XSession;

// A client of the test's X server; its events are handed to the backend's filter the way
// Qt's xcb platform hands over its own (the tests run Qt offscreen).
class XClient {
public:
    // xcb_connect returns a connection object even when it fails, so failure shows only in ok(),
    // and the destructor must disconnect in either case.
    explicit XClient(const std::string& display)
        : connection_(xcb_connect(display.c_str(), nullptr)) {}
    ~XClient() { xcb_disconnect(connection_); }
    xcb_connection_t* get() const { return connection_; }
    bool ok() const { return xcb_connection_has_error(connection_) == 0; }

    // After a round trip, so every event the server made before is in the queue.
    void pumpInto(QAbstractNativeEventFilter& filter) {
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        // Each polled event belongs to the caller and is freed once the filter has seen it, so the
        // filter must not keep the pointer. The filter's result is dropped, as no one else is
        // waiting for the event.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            qintptr result = 0;
            filter.nativeEventFilter("xcb_generic_event_t", event, &result);
            std::free(event);
        }
    }

private:
    xcb_connection_t* connection_;
};

// False both when xdotool is not on the path and when running it gives no result, so callers
// assert on it before they wait for an event.
bool pressKeys(const char* keys) {
    const auto xdotool = program::findOnPath("xdotool");
    return xdotool && program::capture(*xdotool, {"key", keys}).has_value();
}

class X11HotKey : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XSession::available() || !program::findOnPath("xdotool"))
            GTEST_SKIP() << "needs Xvfb, openbox and xdotool";
        session_ = std::make_unique<XSession>();
        ASSERT_TRUE(session_->ready());
        client_ = std::make_unique<XClient>(session_->display());
        ASSERT_TRUE(client_->ok());
    }

    // The order of these members matters: they are destroyed in reverse, so the client disconnects
    // while its server is still running. A backend made in a test body borrows this connection and
    // is gone before either of them.
    std::unique_ptr<XSession> session_;
    std::unique_ptr<XClient> client_;
};

TEST_F(X11HotKey, APressOfTheGrabbedCombinationReachesOnActivateWithAndWithoutLocks) {
    auto backend = std::make_unique<X11HotKeyBackend>(client_->get());
    // Taken before the pointer is moved away; it stays valid only as long as the hot key keeps the
    // backend.
    X11HotKeyBackend& filter = *backend;
    GlobalHotKey hotKey(std::move(backend));
    int activations = 0;
    hotKey.setOnActivate([&] { ++activations; });
    ASSERT_TRUE(hotKey.update(defaultShortcut));

    ASSERT_TRUE(pressKeys("super+alt+p"));
    // The comma expression pumps on each poll and then looks at the count; without the pump inside
    // the condition, a press that arrives late would never be seen.
    EXPECT_EVENTUALLY((client_->pumpInto(filter), activations == 1));
    // Caps Lock stays on after this press and adds its modifier to the next one, which an exact
    // grab without it would miss. The second press of the key turns it off again for the steps
    // below.
    ASSERT_TRUE(pressKeys("Caps_Lock"));
    ASSERT_TRUE(pressKeys("super+alt+p"));
    EXPECT_EVENTUALLY((client_->pumpInto(filter), activations == 2));
    ASSERT_TRUE(pressKeys("Caps_Lock"));

    // Another combination, and the old one after a change, are not grabbed.
    ASSERT_TRUE(hotKey.update(HotKeyConfig{35, HotKeyConfig::control | HotKeyConfig::shift}));
    // The old combination goes first: if it were still grabbed, the two presses would bring the
    // count to 4 instead of 3.
    ASSERT_TRUE(pressKeys("super+alt+p"));
    ASSERT_TRUE(pressKeys("ctrl+shift+p"));
    EXPECT_EVENTUALLY((client_->pumpInto(filter), activations == 3));
    // The wait ends as soon as the count is 3, so one more pump brings in any further activation
    // before the final check.
    client_->pumpInto(filter);
    EXPECT_EQ(activations, 3);

    ASSERT_TRUE(hotKey.update(std::nullopt));
    // The presses are finished and pumpInto() makes a round trip, so an unchanged count means no
    // event came, not that one is still on its way.
    ASSERT_TRUE(pressKeys("ctrl+shift+p"));
    client_->pumpInto(filter);
    EXPECT_EQ(activations, 3);
}

TEST_F(X11HotKey, ACombinationAnotherClientGrabbedFirstFailsWithBadAccess) {
    // The X server drops a client's grabs when its connection closes, so this client has to live
    // until the end of the test.
    XClient other(session_->display());
    const uint32_t root = xcb_setup_roots_iterator(xcb_get_setup(other.get())).data->root;
    // Ctrl+Alt+F5 (evdev 63 + 8) in the no-lock variant only.
    const std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(other.get(),
                          xcb_grab_key_checked(other.get(), 1, root,
                                               XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, 71,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)),
        &std::free);
    // A null error means the grab was granted. The check also waits for the server's answer, so
    // the combination is certainly held before the backend asks for it.
    ASSERT_EQ(error, nullptr);

    GlobalHotKey hotKey(std::make_unique<X11HotKeyBackend>(client_->get()));
    ::testing::internal::CaptureStderr();
    // One taken variant is enough to fail the whole registration, even though the variants with
    // locks are free. Status 10 is the X error BadAccess, which the hot key reports as taken.
    EXPECT_FALSE(hotKey.update(HotKeyConfig{96, HotKeyConfig::control | HotKeyConfig::option}));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Global hotkey registration failed with status 10\n");
    EXPECT_FALSE(hotKey.isActive());
    EXPECT_EQ(hotKey.status().problem, HotKeyStatus::Problem::taken);
    EXPECT_TRUE(hotKey.update(defaultShortcut)) << "a free combination still registers";
}

TEST_F(X11HotKey, ADefaultAnotherClientHoldsIsNamedInSettingsAndARecordedOneTakesOver) {
    // Alt+Super+P (evdev 25 + 8), held as a desktop's own shortcut holds it.
    XClient other(session_->display());
    const uint32_t root = xcb_setup_roots_iterator(xcb_get_setup(other.get())).data->root;
    const std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(
            other.get(), xcb_grab_key_checked(other.get(), 1, root, XCB_MOD_MASK_1 | XCB_MOD_MASK_4,
                                              33, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)),
        &std::free);
    ASSERT_EQ(error, nullptr);

    testing::TrayHarness tray;
    auto backend = std::make_unique<X11HotKeyBackend>(client_->get());
    X11HotKeyBackend& filter = *backend;
    // The layout and the hot key go in before launch(), because launching is what registers the
    // shortcut and prints the failure captured here.
    tray.delegate->setKeyLayout(std::make_unique<testing::UsKeyLayout>());
    tray.delegate->setHotKey(std::make_unique<GlobalHotKey>(std::move(backend)));
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(tray.launch());
    TarnwickViewModel& model = tray.model();
    // The failed registration switches the setting off but leaves the configured shortcut in
    // place, so the settings window can still name it.
    ASSERT_EVENTUALLY(!model.settings().hotKeyEnabled());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Global hotkey registration failed with status 10\n");
    EXPECT_EQ(model.settings().hotKeyStatus().problem, HotKeyStatus::Problem::taken);
    EXPECT_EQ(model.settings().hotKeyConfig(), defaultShortcut);

    tray.delegate->openSettings();
    ui::SettingsWindow& settings = *tray.delegate->settingsWindow();
    // A widget on a tab that is not current is not visible, so the tab has to be chosen before the
    // note's visibility means anything.
    settings.tabs().setCurrentIndex(1);
    const auto* note = settings.findChild<QLabel*>(QStringLiteral("shortcutNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EVENTUALLY(note->isVisible());
    EXPECT_EQ(note->text(),
              "Alt+Super+P is taken by another program. Record another shortcut to use instead.");

    auto* recorder = settings.findChild<ui::HotKeyRecorder*>(QStringLiteral("hotKeyRecorder"));
    ASSERT_NE(recorder, nullptr);
    ASSERT_TRUE(recorder->isEnabled());
    // The click starts the recording and the key press after it is what gets recorded. These are
    // Qt events sent straight to the widget, so the X server plays no part until the new
    // combination is registered.
    QTest::mouseClick(recorder, Qt::LeftButton);
    QTest::keyClick(recorder, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EVENTUALLY(tray.delegate->hotKey()->isActive());
    // Recording a free combination also turns the setting back on, undoing the switch-off from
    // launch, and the note goes away.
    EXPECT_TRUE(model.settings().hotKeyEnabled());
    EXPECT_FALSE(note->isVisible());

    // The recorded combination, typed on the X server, opens the panel. (Not Ctrl+Alt+F5:
    // the X server takes that one itself, to switch consoles.)
    settings.close();
    // The panel must start out hidden, or its being visible below would say nothing about the key
    // press.
    ASSERT_FALSE(tray.panel().isVisible());
    ASSERT_TRUE(pressKeys("ctrl+shift+k"));
    EXPECT_EVENTUALLY((client_->pumpInto(filter), tray.panel().isVisible()));
}

// Without a connection the status is -1 and the problem is unavailable rather than taken, so this
// case is not mistaken for a conflict with another program. Clearing the shortcut still succeeds,
// as there is nothing to register.
TEST(X11HotKeyBackend, WithoutAConnectionRegistrationFails) {
    GlobalHotKey hotKey(std::make_unique<X11HotKeyBackend>(nullptr));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(hotKey.update(defaultShortcut));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Global hotkey registration failed with status -1\n");
    EXPECT_EQ(hotKey.status().problem, HotKeyStatus::Problem::unavailable);
    EXPECT_TRUE(hotKey.update(std::nullopt));
}

} // namespace
} // namespace tarnwick
