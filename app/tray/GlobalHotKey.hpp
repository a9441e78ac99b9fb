#pragma once

#include "app/tray/HotKeyBackend.hpp"
#include "state/HotKeyConfig.hpp"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace tarnwick {

// The one system-wide shortcut: registers it through a backend and runs onActivate on the
// main thread for each press while a registration is in force.
class GlobalHotKey : public QObject {
    Q_OBJECT
public:
    // "TARN" packed big-endian, id 1.
    static constexpr HotKeyId hotKeyID{0x5441524E, 1};

    explicit GlobalHotKey(std::unique_ptr<HotKeyBackend> backend);
    ~GlobalHotKey() override;

    // Replaces the registration by one for config, or removes it for none; true when the
    // requested state is now in force.
    bool update(std::optional<HotKeyConfig> config);
    void setOnActivate(std::function<void()> onActivate);
    bool isActive() const { return isActive_; }
    // The outcome of the last update that asked for a shortcut.
    const HotKeyStatus& status() const { return status_; }

private:
    bool installHandlerIfNeeded();
    int handleHotKeyEvent(HotKeyId id);

    std::unique_ptr<HotKeyBackend> backend_;
    bool registered_ = false;
    bool handlerInstalled_ = false;
    std::function<void()> onActivate_;
    bool isActive_ = false;
    HotKeyStatus status_;
};

} // namespace tarnwick
