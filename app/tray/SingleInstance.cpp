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

namespace {

constexpr char kOpenRequest[] = "open\n";
constexpr char kToggleRequest[] = "toggle\n";

// A folder (not a link to one) of `uid` that nobody else may enter or write.
bool isPrivateFolder(const QByteArray& path, uint uid) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid &&
           (st.st_mode & 077) == 0;
}

// Whether the peer of `fd` and the socket file named `path` are this user's: a name in a
// shared folder can be taken by anyone.
bool isOurs(int fd, const QString& path) {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid())
        return false;
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode) &&
           st.st_uid == ::getuid();
}

// The X display's host and number: "unix:0.1" and ":0" are the same server.
QString canonicalX11Display(const QString& display) {
    const auto colon = display.lastIndexOf(':');
    if (colon < 0) return display;
    QString host = display.left(colon);
    if (host == QLatin1String("unix")) host.clear();
    const QString rest = display.mid(colon + 1);
    bool isNumber = false;
    const uint number = rest.section('.', 0, 0).toUInt(&isNumber);
    if (!isNumber) return display;
    return host + ':' + QString::number(number);
}

} // namespace

QString SingleInstance::sessionKey(const QString& display, const QString& waylandDisplay,
                                   const QString& runtimeFolder) {
    if (waylandDisplay.isEmpty()) return canonicalX11Display(display);
    // Clients find a relative Wayland display in the runtime folder.
    if (!runtimeFolder.isEmpty() && waylandDisplay.startsWith(runtimeFolder + '/'))
        return waylandDisplay.mid(runtimeFolder.size() + 1);
    return waylandDisplay;
}

QString SingleInstance::privateFolder(uint uid, const QString& runtimeFolder,
                                      const QString& temporaryFolder, QString* problem) {
    if (runtimeFolder.startsWith('/') && isPrivateFolder(QFile::encodeName(runtimeFolder), uid))
        return runtimeFolder;
    // Without a runtime folder (su, ssh -X, cron): a folder of our own in the shared one, as
    // tmux and ssh-agent make.
    const QString base = temporaryFolder.startsWith('/') ? temporaryFolder : QStringLiteral("/tmp");
    const QString folder = QStringLiteral("%1/tarnwick-%2").arg(base).arg(uid);
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        if (problem) *problem = folder + ": " + QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    if (!isPrivateFolder(path, uid)) {
        if (problem) *problem = folder + " is not a folder of this user's alone";
        return {};
    }
    return folder;
}

QString SingleInstance::serverName(uint uid, const QString& key, const QString& folder) {
    QString safeKey = key;
    safeKey.replace('/', '_');
    return QStringLiteral("%1/tarnwick-%2-%3").arg(folder).arg(uid).arg(safeKey);
}

QString SingleInstance::serverNameForThisSession(QString* problem) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder =
        privateFolder(::getuid(), runtime, qEnvironmentVariable("TMPDIR"), problem);
    if (folder.isEmpty()) return {};
    return serverName(::getuid(),
                      sessionKey(qEnvironmentVariable("DISPLAY"),
                                 qEnvironmentVariable("WAYLAND_DISPLAY"), runtime),
                      folder);
}

bool SingleInstance::handOver(const QString& name, int timeoutMs) {
    return send(name, kOpenRequest, timeoutMs);
}

bool SingleInstance::requestToggle(const QString& name, int timeoutMs) {
    return send(name, kToggleRequest, timeoutMs);
}

bool SingleInstance::send(const QString& name, const char* request, int timeoutMs) {
    if (name.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs)) return false;
    if (!isOurs(int(socket.socketDescriptor()), name)) return false;
    socket.write(request);
    const bool sent = socket.waitForBytesWritten(timeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    return sent;
}

std::optional<SingleInstance::Claim> SingleInstance::claim(const QString& name, int& error) {
    error = 0;
    const QByteArray path = QFile::encodeName(name);
    sockaddr_un address{};
    if (name.isEmpty() || size_t(path.size()) >= sizeof address.sun_path) {
        error = ENAMETOOLONG;
        return std::nullopt;
    }
    // The lock decides among simultaneous starts; the socket is only ever bound under it.
    Claim claim;
    claim.lock = UniqueFd(::open((path + ".lock").constData(),
                                 O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
    if (!claim.lock) {
        error = errno;
        return std::nullopt;
    }
    if (::flock(claim.lock.get(), LOCK_EX | LOCK_NB) != 0) {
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
            readRequests(socket);
        }
    });
}

SingleInstance::SingleInstance(QString name, Claim claim, QObject* parent)
    : SingleInstance(std::move(name), parent) {
    serve(std::move(claim));
}

bool SingleInstance::listen() {
    int error = 0;
    auto claimed = claim(name_, error);
    return claimed && serve(std::move(*claimed));
}

bool SingleInstance::serve(Claim claim) {
    lock_ = std::move(claim.lock);
    if (!server_.listen(claim.socket.get())) return false;
    claim.socket.release(); // the server's now
    return true;
}

void SingleInstance::readRequests(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(maxRequestLine + 1);
        if (line == kOpenRequest)
            emit openRequested();
        else if (line == kToggleRequest)
            emit toggleRequested();
    }
    if (socket->bytesAvailable() >= maxRequestLine) {
        socket->abort();
        socket->deleteLater();
    }
}

} // namespace tarnwick::tray
