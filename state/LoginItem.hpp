#pragma once

namespace tarnwick {

// The registration that starts Tarnwick when the user logs in.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    // The login item is registered and not switched off.
    virtual bool isEnabled() const = 0;
    // Registers (true) or removes (false) the login item; true on success. A failure is
    // written to the system log.
    virtual bool setLaunchAtLogin(bool enabled) = 0;
};

} // namespace tarnwick
