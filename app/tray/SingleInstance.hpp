#pragma once

#include "base/TraySocket.hpp"
#include "base/UniqueFd.hpp"

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarnwick::tray {

// One tray per user and session: the first instance holds a lock beside a local socket and
// listens on it, a later one asks it to open its panel (base/TrayClient.hpp) and leaves. Only a
// socket of the user's own, in a folder of the user's own, is ever trusted.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // The lock and the listening socket of the instance that won the name, taken before Qt
    // starts so that a simultaneous start finds it at once.
    struct Claim {
        UniqueFd lock;
        UniqueFd socket;
    };

    // The session the name keys on: the Wayland display (relative to the runtime folder)
    // when one is named, else the X display as its host and number, the screen dropped, so
    // that ":0.0" and ":0" are one.
    static QString sessionKey(const QString& display, const QString& waylandDisplay,
                              const QString& runtimeFolder);
    // A folder only `uid` can enter: the runtime folder when it is such, else
    // TEMPORARY/tarnwick-UID, made 0700 and checked as such; empty, with `problem` saying
    // why, when neither is (another user took the name first).
    static QString privateFolder(uint uid, const QString& runtimeFolder,
                                 const QString& temporaryFolder, QString* problem = nullptr);
    // FOLDER/tarnwick-UID-KEY, any '/' of the key replaced.
    static QString serverName(uint uid, const QString& key, const QString& folder);
    // The name for this process's user and session; empty when no private folder exists,
    // with `problem` saying why.
    static QString serverNameForThisSession(QString* problem = nullptr);

    // Takes `name` for this process: its lock, then the socket, replacing one left by an
    // instance that died. None, with `error` 0, while another process holds the lock (it
    // runs or is starting); none with `error` set when the lock or socket cannot be made.
    static std::optional<Claim> claim(const QString& name, int& error);

    // Serves requests on a name this process has claimed; needs the application object.
    SingleInstance(QString name, Claim claim, QObject* parent = nullptr);
    explicit SingleInstance(QString name, QObject* parent = nullptr);

    // Claims the name and serves it; false when another instance holds it or no socket can
    // be made.
    bool listen();

    // The longest request line a client may send before it is dropped.
    static constexpr qint64 maxRequestLine = qint64(traysocket::maxRequestLine);

signals:
    void openRequested();
    void toggleRequested();
    void stoppingReported(const QStringList& stopKeys);

private:
    bool serve(Claim claim);
    void readRequests(class QLocalSocket* socket);

    QString name_;
    UniqueFd lock_; // held for as long as the server runs
    QLocalServer server_;
};

} // namespace tarnwick::tray
