#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tarnwick {

// One desktop notification. `server` names what it is about: a later one for the same
// server replaces it on screen instead of stacking.
struct Notification {
    std::string server;
    std::string summary;
    std::string body;
    std::vector<std::pair<std::string, std::string>> actions; // id, label
};

// The desktop's notification service. Where none runs, show() does nothing.
class Notifier {
public:
    using ActionHandler = std::function<void(const std::string& server, const std::string& action)>;

    virtual ~Notifier() = default;
    virtual void show(const Notification& notification) = 0;
    // Called on the owner's thread when the user picks an action of a shown notification.
    virtual void setActionHandler(ActionHandler handler) = 0;
};

} // namespace tarnwick
