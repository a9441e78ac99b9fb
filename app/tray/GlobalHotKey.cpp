/*
 * Keeps at most one shortcut registered with the backend and passes its presses to the callback.
 * An update removes the old registration before it makes a new one, installing the event handler
 * on first need. Presses come in through that handler and are queued, and whether the shortcut is
 * active is checked only when they run.
 */
#include "app/tray/GlobalHotKey.hpp"

#include "base/SystemLog.hpp"

#include <QMetaObject>

#include <string>
#include <utility>

namespace tarnwick {

HotKeyBackend::~HotKeyBackend() = default;

GlobalHotKey::GlobalHotKey(std::unique_ptr<HotKeyBackend> backend) : backend_(std::move(backend)) {}

GlobalHotKey::~GlobalHotKey() {
    // The handler captures this object, so it is removed here, while the backend still exists, and
    // after the registration that feeds it.
    if (registered_) backend_->unregisterHotKey();
    if (handlerInstalled_) backend_->removeHandler();
}

bool GlobalHotKey::update(std::optional<HotKeyConfig> config) {
    if (registered_) {
        // On failure the old shortcut stays registered and active, and the next update tries again
        // to remove it.
        if (const int status = backend_->unregisterHotKey(); status != 0) {
            systemLog("Global hotkey unregistration failed with status " + std::to_string(status));
            return false;
        }
        registered_ = false;
    }
    isActive_ = false;
    if (!config) return true;
    if (!installHandlerIfNeeded()) {
        status_ = {HotKeyStatus::Problem::refused, {}};
        return false;
    }
    if (const int status = backend_->registerHotKey(*config, hotKeyID); status != 0) {
        systemLog("Global hotkey registration failed with status " + std::to_string(status));
        status_ = {backend_->problemOf(status), {}};
        return false;
    }
    registered_ = true;
    isActive_ = true;
    status_ = {HotKeyStatus::Problem::none, backend_->assignedTrigger()};
    return true;
}

void GlobalHotKey::setOnActivate(std::function<void()> onActivate) {
    onActivate_ = std::move(onActivate);
}

bool GlobalHotKey::installHandlerIfNeeded() {
    // The handler outlives single registrations; a failed installation leaves the flag unset, so
    // the next update with a shortcut retries it.
    if (handlerInstalled_) return true;
    const int status =
        backend_->installHandler([this](HotKeyId id) { return handleHotKeyEvent(id); });
    if (status != 0) {
        systemLog("Global hotkey event handler installation failed with status " +
                  std::to_string(status));
        return false;
    }
    handlerInstalled_ = true;
    return true;
}

int GlobalHotKey::handleHotKeyEvent(HotKeyId id) {
    if (id != hotKeyID) return eventNotHandled;
    // Queued on this object: the press runs after the current event, and not at all once the
    // object is gone; a press that arrives just after the registration was removed is dropped.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isActive_ && onActivate_) onActivate_();
        },
        Qt::QueuedConnection);
    return 0;
}

} // namespace tarnwick
