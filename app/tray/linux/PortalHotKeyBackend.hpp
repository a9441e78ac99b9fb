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

// The system-wide shortcut through the desktop portal's GlobalShortcuts (Wayland sessions of
// KDE Plasma 5.27+, GNOME 48+, Hyprland): a session, one bound shortcut whose preferred
// trigger is ours, and its Activated signal. The desktop may show the user a dialog and
// choose another trigger; a refusal is a non-zero status.
class PortalHotKeyBackend final : public QObject, public HotKeyBackend {
    Q_OBJECT
public:
    // Statuses besides 0: the portal did not answer the call, did not answer in time, the key
    // has no portal name; 100 + the portal's response code when it refused.
    static constexpr int statusCallFailed = 1;
    static constexpr int statusTimedOut = 2;
    static constexpr int statusNoTrigger = 3;
    static constexpr int statusRefused = 100;

    explicit PortalHotKeyBackend(QDBusConnection bus = QDBusConnection::sessionBus(),
                                 int timeoutMs = 30'000);
    ~PortalHotKeyBackend() override;

    // The portal on `bus` offers GlobalShortcuts.
    static bool isAvailable(const QDBusConnection& bus, int timeoutMs = 2'000);

    int installHandler(PressHandler handler) override;
    void removeHandler() override;
    int registerHotKey(const HotKeyConfig& config, HotKeyId id) override;
    int unregisterHotKey() override;

private slots:
    // A slot taking the message: QtDBus refuses a slot typed (o, s, t, a{sv}) here.
    void activated(const QDBusMessage& signal);

private:
    // Calls `method` of GlobalShortcuts and waits for its request's Response: the response
    // code and results, or a status.
    std::pair<int, QVariantMap> request(const QString& method, QList<QVariant> arguments,
                                        const QString& token);
    QString nextToken();
    void closeSession();

    QDBusConnection bus_;
    int timeoutMs_;
    PressHandler handler_;
    QString session_;
    HotKeyId id_{};
    int tokens_ = 0;
};

} // namespace tarnwick
