#pragma once

#include "app/tray/ClickMonitor.hpp"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

struct xcb_connection_t;

namespace tarnwick::tray {

// The X server's view of every click: XInput 2 raw button presses selected on the root window,
// which arrive without a grab, whichever client the click goes to. A raw event carries no
// position, so the pointer tells where it was; presses on this program's own windows are left
// out.
class X11ClickMonitor : public ClickMonitor, private QAbstractNativeEventFilter {
public:
    // None without an X11 connection or an XInput 2.1 server.
    static std::unique_ptr<X11ClickMonitor> forApplication(std::function<void()> onClick);
    ~X11ClickMonitor() override;

    bool start() override;
    void stop() override;
    bool isRunning() const override { return running_; }

private:
    X11ClickMonitor(xcb_connection_t* connection, uint32_t root, uint8_t opcode,
                    std::function<void()> onClick);
    bool select(bool presses);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    xcb_connection_t* connection_;
    uint32_t root_;
    uint8_t opcode_;
    std::function<void()> onClick_;
    QObject calls_; // the context of the queued calls, which go with the monitor
    bool running_ = false;
};

} // namespace tarnwick::tray
