#pragma once

#include "app/tray/HotKeyBackend.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace tarnwick {

class KGlobalAccelRecord;

// The system-wide shortcut through the desktop portal's GlobalShortcuts (Wayland sessions of
// KDE Plasma 5.27+, GNOME 48+, Hyprland): a session, one shortcut whose preferred trigger is
// ours, and its Activated signal. The desktop keeps the shortcut across sessions and may let
// the user choose another trigger; binding opens its dialog, so it is done only for a
// shortcut the desktop does not hold yet or a newly chosen one. A refusal is a non-zero
// status.
class PortalHotKeyBackend final : public QObject, public HotKeyBackend {
    Q_OBJECT
public:
    // Statuses besides 0: the portal did not answer the call, did not answer in time, the key
    // has no portal name, the desktop's answer lacks our shortcut, it assigned no trigger
    // (another program holds ours); 100 + the portal's response code when it refused the
    // binding, 200 + the code (0 when it did not answer) when it refused the session.
    static constexpr int statusCallFailed = 1;
    static constexpr int statusTimedOut = 2;
    static constexpr int statusNoTrigger = 3;
    static constexpr int statusNotBound = 4;
    static constexpr int statusTaken = 5;
    static constexpr int statusNoKey = 6; // only between the steps
    static constexpr int statusRefused = 100;
    static constexpr int statusNoSession = 200;

    explicit PortalHotKeyBackend(QDBusConnection bus = QDBusConnection::sessionBus(),
                                 int timeoutMs = 30'000);
    ~PortalHotKeyBackend() override;

    // The portal on `bus` offers GlobalShortcuts.
    static bool isAvailable(const QDBusConnection& bus, int timeoutMs = 2'000);

    int installHandler(PressHandler handler) override;
    void removeHandler() override;
    int registerHotKey(const HotKeyConfig& config, HotKeyId id) override;
    int unregisterHotKey() override;
    HotKeyStatus::Problem problemOf(int status) const override;
    std::string assignedTrigger() const override { return assigned_; }

private slots:
    // A slot taking the message: QtDBus refuses a slot typed (o, s, t, a{sv}) here.
    void activated(const QDBusMessage& signal);

private:
    // Calls `method` of GlobalShortcuts and waits for its request's Response: the response
    // code and results, or a status.
    std::pair<int, QVariantMap> request(const QString& method, QList<QVariant> arguments,
                                        const QString& token);
    QString nextToken();
    int createSession(const QVariant& shortcuts);
    // Our shortcut's trigger in a Response's "shortcuts", or a status.
    int takeAnswer(const QVariantMap& results);
    // What an answer means for `config`: 0, a failure, or statusNotBound where a binding may
    // still help. `bound`: the answer is a binding's.
    int verdict(int answer, const HotKeyConfig& config, bool bound, bool newWish);
    // Where Plasma keeps the shortcuts, what it really gave ours: the key, or none because
    // another shortcut holds it (statusTaken).
    int checkPlasmasRecord(const KGlobalAccelRecord& record, const HotKeyConfig& config,
                           bool newWish);
    void closeSession();

    QDBusConnection bus_;
    int timeoutMs_;
    PressHandler handler_;
    QString session_;
    HotKeyId id_{};
    int tokens_ = 0;
    std::optional<HotKeyConfig> lastWish_;
    std::string assigned_;
};

} // namespace tarnwick
