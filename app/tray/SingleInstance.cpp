#include "app/tray/SingleInstance.hpp"

#include <QLocalSocket>

#include <unistd.h>

namespace tarnwick::tray {

namespace {

constexpr char kOpenRequest[] = "open\n";
constexpr char kToggleRequest[] = "toggle\n";
constexpr char kStoppingRequest[] = "stopping";
constexpr char kNoted[] = "noted\n";
constexpr qsizetype kStopKeysPerLine = 16;

} // namespace

QString SingleInstance::serverName(uint uid, const QString& display, const QString& runtimeFolder) {
    QString safeDisplay = display;
    safeDisplay.replace('/', '_');
    const QString name = QStringLiteral("tarnwick-%1-%2").arg(uid).arg(safeDisplay);
    return runtimeFolder.isEmpty() ? name : runtimeFolder + '/' + name;
}

QString SingleInstance::serverNameForThisSession() {
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) display = qEnvironmentVariable("WAYLAND_DISPLAY");
    return serverName(::getuid(), display, qEnvironmentVariable("XDG_RUNTIME_DIR"));
}

bool SingleInstance::handOver(const QString& name, int timeoutMs) {
    return send(name, kOpenRequest, timeoutMs);
}

bool SingleInstance::requestToggle(const QString& name, int timeoutMs) {
    return send(name, kToggleRequest, timeoutMs);
}

bool SingleInstance::send(const QString& name, const char* request, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(request);
    const bool sent = socket.waitForBytesWritten(timeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    return sent;
}

bool SingleInstance::tellStopping(const QString& name, const QStringList& stopKeys, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs)) return false;
    // A few keys a line keeps each request short, however many ports a kill names.
    for (qsizetype first = 0; first < stopKeys.size(); first += kStopKeysPerLine) {
        socket.write(QByteArray(kStoppingRequest) + ' ' +
                     stopKeys.mid(first, kStopKeysPerLine).join(' ').toUtf8() + '\n');
        while (!socket.canReadLine())
            if (!socket.waitForReadyRead(timeoutMs)) return false;
        if (socket.readLine() != kNoted) return false;
    }
    return true;
}

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), name_(std::move(name)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this,
                    [this, socket] { readRequests(socket); });
            readRequests(socket);
        }
    });
}

bool SingleInstance::listen() {
    // With access options Qt makes the socket aside and renames it into place, which would
    // silently replace a live instance's socket: ask first.
    QLocalSocket probe;
    probe.connectToServer(name_);
    if (probe.waitForConnected(1000)) return false;
    QLocalServer::removeServer(name_);
    return server_.listen(name_);
}

void SingleInstance::readRequests(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine();
        if (line == kOpenRequest)
            emit openRequested();
        else if (line == kToggleRequest)
            emit toggleRequested();
        else if (line.startsWith(QByteArray(kStoppingRequest) + ' ')) {
            // The receiver checks each key: this channel knows nothing of their form.
            QStringList keys;
            for (const auto& word : line.trimmed().split(' ').mid(1))
                keys.push_back(QString::fromUtf8(word));
            emit stoppingReported(keys);
            socket->write(kNoted);
        }
    }
}

} // namespace tarnwick::tray
