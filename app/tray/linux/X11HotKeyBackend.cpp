/*
 * Turns one configured shortcut into X key grabs on the root window and reports its presses to a
 * handler. Registration translates the key and modifiers through the server's current mappings,
 * grabs the combination once per lock state and remembers the result in grab_, numLock_ and
 * relevant_. The event filter, installed separately through installHandler, compares incoming
 * presses with that remembered state, so it stays silent until both a handler and a grab exist.
 * Releasing a grab reuses the stored NumLock mask.
 */
#include "app/tray/linux/X11HotKeyBackend.hpp"

#include "state/KeyTable.hpp"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>

namespace tarnwick {

namespace {

// Replies and errors from xcb are allocated with malloc, so they are released with free rather
// than delete.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

constexpr uint32_t superL = 0xffeb, superR = 0xffec, altL = 0xffe9, altR = 0xffea,
                   numLockSym = 0xff7f;

// The lock combinations a grab must cover: none, NumLock, CapsLock, both.
std::array<uint16_t, 4> lockVariants(uint16_t numLock) {
    // X matches a grab's modifiers exactly, so each lock state needs its own grab. With NumLock on
    // Mod2 (16) and CapsLock as 2, this gives 0, 16, 2 and 18.
    return {0, numLock, XCB_MOD_MASK_LOCK, uint16_t(numLock | XCB_MOD_MASK_LOCK)};
}

} // namespace

std::unique_ptr<X11HotKeyBackend> X11HotKeyBackend::forApplication() {
    xcb_connection_t* connection = nullptr;
    if (auto* x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        connection = x11->connection();
    return std::make_unique<X11HotKeyBackend>(connection);
}

X11HotKeyBackend::X11HotKeyBackend(xcb_connection_t* connection) : connection_(connection) {
    // A connection already in error is treated like none: connection_ becomes null, and that is
    // the one thing later calls test. The connection is borrowed and is not closed here.
    if (connection_ && xcb_connection_has_error(connection_) == 0)
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    else
        connection_ = nullptr;
}

X11HotKeyBackend::~X11HotKeyBackend() {
    // grab_ is only set after a successful registration, so connection_ is valid whenever this
    // runs.
    if (grab_) ungrab(*grab_);
    removeHandler();
}

int X11HotKeyBackend::installHandler(PressHandler handler) {
    handler_ = std::move(handler);
    // A second call only swaps the handler. Without an application object the handler is stored
    // but no filter is installed, and a later call can still install it.
    if (!filterInstalled_ && QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        filterInstalled_ = true;
    }
    return 0;
}

void X11HotKeyBackend::removeHandler() {
    if (filterInstalled_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    // Cleared even when the application object is already gone, since there is then no filter left
    // to remove.
    filterInstalled_ = false;
    handler_ = nullptr;
}

X11HotKeyBackend::ModifierMasks X11HotKeyBackend::modifierMasks() const {
    // Mod1 and Mod4 are the usual places, but the server's modifier map is what counts.
    ModifierMasks masks{XCB_MOD_MASK_1, XCB_MOD_MASK_4, XCB_MOD_MASK_2};
    const Reply<xcb_get_modifier_mapping_reply_t> modifiers(
        xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr),
        &std::free);
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const uint8_t first = setup->min_keycode;
    const Reply<xcb_get_keyboard_mapping_reply_t> keyboard(
        xcb_get_keyboard_mapping_reply(
            connection_,
            xcb_get_keyboard_mapping(connection_, first, uint8_t(setup->max_keycode - first + 1)),
            nullptr),
        &std::free);
    // With either reply missing, the usual masks set above are returned unchanged.
    if (!modifiers || !keyboard || keyboard->keysyms_per_keycode == 0) return masks;
    const xcb_keycode_t* map = xcb_get_modifier_mapping_keycodes(modifiers.get());
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(keyboard.get());
    const int symCount = xcb_get_keyboard_mapping_keysyms_length(keyboard.get());
    const int perKey = keyboard->keysyms_per_keycode;
    uint16_t alt = 0, super = 0, numLock = 0;
    // Rows 3 to 7 of the map are Mod1 to Mod5.
    for (int row = 3; row < 8; ++row) {
        for (int i = 0; i < modifiers->keycodes_per_modifier; ++i) {
            const xcb_keycode_t keycode = map[row * modifiers->keycodes_per_modifier + i];
            // Unused slots in the modifier map hold keycode 0, which would give a negative index
            // below.
            if (keycode < first) continue;
            for (int level = 0; level < perKey; ++level) {
                // The keysym table starts at the lowest keycode and holds perKey entries for each
                // key: with first 8 and perKey 7, keycode 64 starts at (64 - 8) * 7 = 392.
                const int index = (keycode - first) * perKey + level;
                if (index >= symCount) break;
                const uint32_t sym = syms[index];
                // The row number is also the bit position: row 3 gives 8 (Mod1), row 6 gives 64
                // (Mod4).
                const auto bit = uint16_t(1u << row);
                if (sym == altL || sym == altR) alt |= bit;
                if (sym == superL || sym == superR) super |= bit;
                if (sym == numLockSym) numLock |= bit;
            }
        }
    }
    // Each mask is replaced only if its keysym was found, so a partial map keeps the defaults for
    // the rest.
    if (alt) masks.alt = alt;
    if (super) masks.super = super;
    if (numLock) masks.numLock = numLock;
    return masks;
}

int X11HotKeyBackend::grab(uint8_t keycode, uint16_t modifiers, uint16_t numLock) {
    std::array<xcb_void_cookie_t, 4> cookies{};
    const auto variants = lockVariants(numLock);
    // All four requests go out before any answer is awaited, which saves a round trip for each
    // variant.
    for (size_t i = 0; i < variants.size(); ++i)
        cookies[i] = xcb_grab_key_checked(connection_, 1, root_, uint16_t(modifiers | variants[i]),
                                          keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    int status = 0;
    for (const auto cookie : cookies) {
        const Reply<xcb_generic_error_t> error(xcb_request_check(connection_, cookie), &std::free);
        // The first error is the one returned, but the loop goes on so that every cookie is
        // checked.
        if (error && status == 0) status = error->error_code;
    }
    return status;
}

int X11HotKeyBackend::ungrab(const Grab& grab) {
    std::array<xcb_void_cookie_t, 4> cookies{};
    const auto variants = lockVariants(numLock_);
    for (size_t i = 0; i < variants.size(); ++i)
        cookies[i] = xcb_ungrab_key_checked(connection_, grab.keycode, root_,
                                            uint16_t(grab.modifiers | variants[i]));
    int status = 0;
    for (const auto cookie : cookies) {
        const Reply<xcb_generic_error_t> error(xcb_request_check(connection_, cookie), &std::free);
        if (error && status == 0) status = error->error_code;
    }
    return status;
}

int X11HotKeyBackend::registerHotKey(const HotKeyConfig& config, HotKeyId id) {
    if (!connection_) return noConnection;
    const auto keycode = x11KeycodeForKeyCode(config.keyCode);
    // Core X keycodes are eight bits wide; a larger one would be truncated by the cast below and
    // grab a different key.
    if (!keycode || *keycode > 255) return keyOutsideTable;
    const ModifierMasks masks = modifierMasks();
    uint16_t modifiers = 0;
    if (config.modifiers & HotKeyConfig::shift) modifiers |= XCB_MOD_MASK_SHIFT;
    if (config.modifiers & HotKeyConfig::control) modifiers |= XCB_MOD_MASK_CONTROL;
    if (config.modifiers & HotKeyConfig::option) modifiers |= masks.alt;
    if (config.modifiers & HotKeyConfig::command) modifiers |= masks.super;
    const Grab wanted{uint8_t(*keycode), modifiers, id};
    // Must be set before the grab, because ungrab reads it to rebuild the same four variants if
    // some are refused.
    numLock_ = masks.numLock;
    if (const int status = grab(wanted.keycode, wanted.modifiers, numLock_); status != 0) {
        // Release the variants that were granted; the other client's grab is not ours to touch.
        ungrab(wanted);
        return status;
    }
    // Lock bits are left out of this mask. With Alt on Mod1 and Super on Mod4 it is 1 | 4 | 8 | 64
    // = 77, so Control with NumLock on (4 | 16 = 20) reduces to 4 and still matches.
    relevant_ = uint16_t(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | masks.alt | masks.super);
    grab_ = wanted;
    return 0;
}

int X11HotKeyBackend::unregisterHotKey() {
    if (!connection_ || !grab_) return 0;
    const int status = ungrab(*grab_);
    // A failed release keeps grab_, so the call can be repeated.
    if (status == 0) grab_.reset();
    return status;
}

HotKeyStatus::Problem X11HotKeyBackend::problemOf(int status) const {
    // Without an X server the session may still be one whose next start has one.
    if (status == noConnection) return HotKeyStatus::Problem::unavailable;
    if (status == badAccess) return HotKeyStatus::Problem::taken;
    return HotKeyStatus::Problem::refused;
}

bool X11HotKeyBackend::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !message || !grab_ || !handler_) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client; the low seven hold the event type.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    if (press->detail != grab_->keycode || (press->state & relevant_) != grab_->modifiers)
        return false;
    // A handler result of 0 consumes the event; any other value lets Qt process it as usual.
    return handler_(grab_->id) == 0;
}

} // namespace tarnwick
