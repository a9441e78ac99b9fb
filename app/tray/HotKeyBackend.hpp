#pragma once

#include "state/HotKeyConfig.hpp"
#include "state/HotKeyStatus.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace tarnwick {

// Identifies this program's shortcut to the backend: the same pair is given when registering
// and comes back with every press.
struct HotKeyId {
    uint32_t signature = 0;
    uint32_t id = 0;
    bool operator==(const HotKeyId&) const = default;
};

// Value the press handler answers for a press that is not ours.
inline constexpr int eventNotHandled = -9874;

// The platform's system-wide shortcut service. Statuses are 0 on success.
class HotKeyBackend {
public:
    // Called from the event dispatching of the main thread with the pressed shortcut's id;
    // answers 0 when it took the press, eventNotHandled otherwise.
    using PressHandler = std::function<int(HotKeyId)>;

    virtual ~HotKeyBackend();
    virtual int installHandler(PressHandler handler) = 0;
    virtual void removeHandler() = 0;
    virtual int registerHotKey(const HotKeyConfig& config, HotKeyId id) = 0;
    virtual int unregisterHotKey() = 0;

    // What a failed registration's status means to the user.
    virtual HotKeyStatus::Problem problemOf(int status) const {
        (void)status;
        return HotKeyStatus::Problem::refused;
    }
    // The desktop's name for the trigger of the registration in force, where it gives one.
    virtual std::string assignedTrigger() const { return {}; }
};

} // namespace tarnwick
