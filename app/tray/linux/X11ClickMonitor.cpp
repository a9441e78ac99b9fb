/*
 * Reports left and right clicks outside this program's windows by listening to raw XInput 2 button
 * events on the root window. forApplication() checks that the server can deliver them and
 * otherwise returns null. start() selects the events and installs a native event filter on the
 * application, and stop() undoes both. The filter only observes: it queues the callback and lets
 * Qt go on with every event.
 */
#include "app/tray/linux/X11ClickMonitor.hpp"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace tarnwick::tray {

namespace {

// xcb allocates replies and errors with malloc, so they are released with free, not delete.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> take(T* reply) {
    return Reply<T>(reply, &std::free);
}

constexpr uint32_t kLeftButton = 1;
constexpr uint32_t kRightButton = 3;

} // namespace

std::unique_ptr<X11ClickMonitor> X11ClickMonitor::forApplication(std::function<void()> onClick) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11) return nullptr;
    xcb_connection_t* connection = x11->connection();
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(connection, &xcb_input_id);
    // This reply belongs to xcb's own cache and must not be freed, so it does not go through
    // take().
    if (!extension || !extension->present) return nullptr;
    // Raw events reach a root window from version 2.1 on; the version asked for is the
    // client's, and Qt has announced its own (higher) one on this connection already.
    const auto version = take(xcb_input_xi_query_version_reply(
        connection, xcb_input_xi_query_version(connection, 2, 2), nullptr));
    // 2.0 is turned down, while 2.1 and any later major version pass.
    if (!version || (version->major_version == 2 && version->minor_version < 1)) return nullptr;
    // The iterator starts at the first screen, whose root window is the one listened to.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return nullptr;
    return std::unique_ptr<X11ClickMonitor>(
        new X11ClickMonitor(connection, screen->root, extension->major_opcode, std::move(onClick)));
}

X11ClickMonitor::X11ClickMonitor(xcb_connection_t* connection, uint32_t root, uint8_t opcode,
                                 std::function<void()> onClick)
    : connection_(connection), root_(root), opcode_(opcode), onClick_(std::move(onClick)) {}

X11ClickMonitor::~X11ClickMonitor() {
    stop();
}

bool X11ClickMonitor::start() {
    if (running_) return true;
    // Selected before the filter is installed, so a refusal leaves nothing to undo.
    if (!select(true)) return false;
    QCoreApplication::instance()->installNativeEventFilter(this);
    running_ = true;
    return true;
}

// May be called repeatedly, and the destructor calls it too. A monitor still running needs the
// application object alive, as the filter is taken off it here. A callback already queued still
// runs unless the monitor is destroyed first.
void X11ClickMonitor::stop() {
    if (!running_) return;
    running_ = false;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    select(false);
}

bool X11ClickMonitor::select(bool presses) {
    // The request reads the mask bits directly behind the header, whose length 1 counts 32-bit
    // words, so the two must stay adjacent. A mask of 0 ends the selection.
    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           presses ? uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS) : 0u};
    const xcb_void_cookie_t cookie =
        xcb_input_xi_select_events_checked(connection_, root_, 1, &mask.head);
    // Waits for the server's verdict; no error object means success.
    const auto error = take(xcb_request_check(connection_, cookie));
    return !error;
}

bool X11ClickMonitor::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client through SendEvent and is not part of the
    // type.
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC) return false;
    const auto* generic = static_cast<const xcb_ge_generic_event_t*>(message);
    // Extensions share the generic event type, so the major opcode tells whether it is XInput's
    // before event_type means anything.
    if (generic->extension != opcode_ || generic->event_type != XCB_INPUT_RAW_BUTTON_PRESS)
        return false;
    const auto* press = static_cast<const xcb_input_raw_button_press_event_t*>(message);
    // The middle button and the wheel, which X reports as buttons 4 and up, are passed over.
    if (press->detail != kLeftButton && press->detail != kRightButton) return false;
    // Ours (the panel, Settings) are this program's clicks, not another program's.
    if (QGuiApplication::topLevelAt(QCursor::pos())) return false;
    // After the event is handled, outside the X event dispatch.
    QTimer::singleShot(0, &calls_, [this] { onClick_(); });
    return false;
}

} // namespace tarnwick::tray
