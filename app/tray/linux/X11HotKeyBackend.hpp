#pragma once

#include "app/tray/HotKeyBackend.hpp"

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <memory>
#include <optional>

struct xcb_connection_t;

namespace tarnwick {

// The shortcut as a key grab on the X root window, in every combination of NumLock and
// CapsLock so that the locks do not hide it. Statuses are X error codes (10, BadAccess, when
// another client holds the combination) or the negative ones below.
class X11HotKeyBackend final : public HotKeyBackend, public QAbstractNativeEventFilter {
public:
    static constexpr int noConnection = -1;
    static constexpr int keyOutsideTable = -2;
    static constexpr int badAccess = 10;

    // Over the connection Qt's xcb platform holds, or without one on other platforms.
    static std::unique_ptr<X11HotKeyBackend> forApplication();
    // connection may be null: every registration then fails with noConnection.
    explicit X11HotKeyBackend(xcb_connection_t* connection);
    ~X11HotKeyBackend() override;

    int installHandler(PressHandler handler) override;
    void removeHandler() override;
    int registerHotKey(const HotKeyConfig& config, HotKeyId id) override;
    int unregisterHotKey() override;
    HotKeyStatus::Problem problemOf(int status) const override;

    // Takes the key presses of the grabbed combination, wherever the server addressed them.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Grab {
        uint8_t keycode;
        uint16_t modifiers;
        HotKeyId id;
    };
    struct ModifierMasks {
        uint16_t alt, super, numLock;
    };

    ModifierMasks modifierMasks() const;
    int grab(uint8_t keycode, uint16_t modifiers, uint16_t numLock);
    int ungrab(const Grab& grab);

    xcb_connection_t* connection_;
    uint32_t root_ = 0;
    PressHandler handler_;
    bool filterInstalled_ = false;
    std::optional<Grab> grab_;
    uint16_t numLock_ = 0;
    uint16_t relevant_ = 0;
};

} // namespace tarnwick
