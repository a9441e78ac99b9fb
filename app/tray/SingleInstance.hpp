#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

namespace tarnwick::tray {

// One tray per user and display: the first instance listens on a local socket, a later one
// asks it to open its panel and leaves.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // "tarnwick-UID-DISPLAY" in the runtime folder when there is one (else Qt's temporary
    // folder), with any '/' of the display name replaced.
    static QString serverName(uint uid, const QString& display, const QString& runtimeFolder);
    // The name for this process's user and display ($DISPLAY, else $WAYLAND_DISPLAY).
    static QString serverNameForThisSession();

    // Asks the instance listening on `name` to open its panel; false when none listens.
    static bool handOver(const QString& name, int timeoutMs = 2000);
    // Asks it to open its panel with keyboard navigation, or to close it when open (the
    // shortcut's action, for desktops where Tarnwick cannot take a global shortcut itself);
    // false when none listens.
    static bool requestToggle(const QString& name, int timeoutMs = 2000);

    // Tells the instance on `name` that `tarnwick kill` is about to stop what the keys name
    // (StopKey.hpp), and waits for it to have taken note, so no scan of its own calls the
    // stop news; false when none listens or answers.
    static bool tellStopping(const QString& name, const QStringList& stopKeys,
                             int timeoutMs = 1000);

    explicit SingleInstance(QString name, QObject* parent = nullptr);

    // Listens on the name, taking over a socket left by an instance that died (nobody
    // answers on it); false when a live instance holds the name or no socket can be made.
    bool listen();

signals:
    void openRequested();
    void toggleRequested();
    void stoppingReported(const QStringList& stopKeys);

private:
    static bool send(const QString& name, const char* request, int timeoutMs);
    void readRequests(class QLocalSocket* socket);

    QString name_;
    QLocalServer server_;
};

} // namespace tarnwick::tray
