/*
 * Turns a session's name into a lock and a listening Unix socket, then serves one-line requests on
 * that socket as Qt signals. claim() makes plain system calls and needs no application object;
 * serve() then hands its descriptors to this object and its QLocalServer. From there a connection
 * passes through the constructor's lambda to readRequests(). The naming functions convert strings
 * around their traysocket counterparts.
 */
#include "app/tray/SingleInstance.hpp"

#include <QFile>
#include <QLocalSocket>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarnwick::tray {

QString SingleInstance::sessionKey(const QString& display, const QString& waylandDisplay,
                                   const QString& runtimeFolder) {
    return QString::fromStdString(traysocket::sessionKey(
        display.toStdString(), waylandDisplay.toStdString(), runtimeFolder.toStdString()));
}

QString SingleInstance::privateFolder(uint uid, const QString& runtimeFolder,
                                      const QString& temporaryFolder, QString* problem) {
    std::string why;
    const std::string folder = traysocket::privateFolder(uid, runtimeFolder.toStdString(),
                                                         temporaryFolder.toStdString(), &why);
    // Written on failure alone: when a folder is found, the caller's string keeps what it held.
    if (problem && folder.empty()) *problem = QString::fromStdString(why);
    return QString::fromStdString(folder);
}

QString SingleInstance::serverName(uint uid, const QString& key, const QString& folder) {
    return QString::fromStdString(
        traysocket::serverName(uid, key.toStdString(), folder.toStdString()));
}

QString SingleInstance::serverNameForThisSession(QString* problem) {
    std::string why;
    const std::string name = traysocket::serverNameForThisSession(&why);
    if (problem && name.empty()) *problem = QString::fromStdString(why);
    return QString::fromStdString(name);
}

std::optional<SingleInstance::Claim> SingleInstance::claim(const QString& name, int& error) {
    error = 0;
    const QByteArray path = QFile::encodeName(name);
    sockaddr_un address{};
    // The path must leave room for a terminating zero: where sun_path has 108 bytes, 107 is the
    // longest path accepted.
    if (name.isEmpty() || size_t(path.size()) >= sizeof address.sun_path) {
        error = ENAMETOOLONG;
        return std::nullopt;
    }
    // The lock decides among simultaneous starts; the socket is only ever bound under it.
    Claim claim;
    // O_CLOEXEC matters for the lock: an flock belongs to the open file, so a started program that
    // inherited it would keep the name taken after this process ended.
    claim.lock = UniqueFd(::open((path + ".lock").constData(),
                                 O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
    if (!claim.lock) {
        error = errno;
        return std::nullopt;
    }
    if (::flock(claim.lock.get(), LOCK_EX | LOCK_NB) != 0) {
        // EWOULDBLOCK means another process has the lock, so `error` stays 0; settleInstance()
        // takes that as a reason to ask again rather than give up.
        if (errno != EWOULDBLOCK) error = errno;
        return std::nullopt;
    }
    // A socket still there was left by an instance that died: its lock died with it.
    if (::unlink(path.constData()) != 0 && errno != ENOENT) {
        error = errno;
        return std::nullopt;
    }
    claim.socket = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    address.sun_family = AF_UNIX;
    std::copy(path.begin(), path.end(), address.sun_path);
    // The first step to fail ends the chain and leaves its errno. Once listen() succeeds, the
    // kernel queues clients that connect before the Qt server exists.
    if (!claim.socket ||
        ::bind(claim.socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
            0 ||
        ::chmod(path.constData(), 0600) != 0 || ::listen(claim.socket.get(), SOMAXCONN) != 0) {
        error = errno;
        return std::nullopt;
    }
    return claim;
}

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), name_(std::move(name)) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            // Qt stops reading a client at this size, so one that never ends its line costs
            // no more than this before it is dropped.
            socket->setReadBufferSize(maxRequestLine);
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this,
                    [this, socket] { readRequests(socket); });
            // Bytes that came before readyRead was connected would raise no signal of their own,
            // so what is already there is read now.
            readRequests(socket);
        }
    });
}

SingleInstance::SingleInstance(QString name, Claim claim, QObject* parent)
    : SingleInstance(std::move(name), parent) {
    // The delegated constructor has connected newConnection by now, so clients already queued are
    // not missed.
    serve(std::move(claim));
}

bool SingleInstance::listen() {
    int error = 0;
    auto claimed = claim(name_, error);
    return claimed && serve(std::move(*claimed));
}

bool SingleInstance::serve(Claim claim) {
    // Declared before server_, lock_ is destroyed after it, so the name stays held until the
    // server has gone.
    lock_ = std::move(claim.lock);
    if (!server_.listen(claim.socket.get())) return false;
    // On failure `claim` still owns the socket; after success, keeping it would leave two owners
    // closing one descriptor.
    claim.socket.release(); // the server's now
    return true;
}

void SingleInstance::readRequests(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        // The newline stays on the line, so the request constants compared below must end in one.
        // A line that matches none is dropped without an answer.
        const QByteArray line = socket->readLine(maxRequestLine + 1);
        if (line == traysocket::openRequest)
            emit openRequested();
        else if (line == traysocket::toggleRequest)
            emit toggleRequested();
        else if (line.startsWith(QByteArray(traysocket::stoppingRequest) + ' ')) {
            // The receiver checks each key: this channel knows nothing of their form.
            QStringList keys;
            // mid(1) drops the request word: with "a b" after it, the keys are "a" and "b".
            for (const auto& word : line.trimmed().split(' ').mid(1))
                keys.push_back(QString::fromUtf8(word));
            emit stoppingReported(keys);
            socket->write(traysocket::notedAnswer);
        }
    }
    // No whole line is left here, so a buffer at its limit has no room for the newline that would
    // end it.
    if (socket->bytesAvailable() >= maxRequestLine) {
        socket->abort();
        socket->deleteLater();
    }
}

} // namespace tarnwick::tray
