#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

namespace tarnwick {

// Lets work on another thread hand its result to a QObject that may be destroyed first:
// post() queues the call to the receiver's thread while the gate is open, and drops it once
// the owner has closed the gate. Copies share one gate.
class ReplyGate {
public:
    explicit ReplyGate(QObject* receiver) : shared_(std::make_shared<Shared>(receiver)) {}

    void post(std::function<void()> reply) const {
        std::lock_guard lock(shared_->mutex);
        if (shared_->receiver)
            QMetaObject::invokeMethod(shared_->receiver, std::move(reply), Qt::QueuedConnection);
    }

    // Called by the receiver's owner before it goes; calls already queued are dropped with it.
    void close() {
        std::lock_guard lock(shared_->mutex);
        shared_->receiver = nullptr;
    }

private:
    struct Shared {
        explicit Shared(QObject* r) : receiver(r) {}
        std::mutex mutex;
        QObject* receiver;
    };
    std::shared_ptr<Shared> shared_;
};

} // namespace tarnwick
