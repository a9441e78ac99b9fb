/*
 * Drives a TLS client handshake over a non-blocking socket that OpenSSL itself never touches.
 * Received bytes go into one memory BIO, the handshake consumes them and writes its answer into
 * another, and that answer travels through outbox_ to the socket. The caller polls with
 * pollDescriptor() and pollEvents() and hands the result to advance() until progress_ leaves
 * inProgress. Failures end in fail(), which releases the socket and the TLS state. A missing
 * libssl shows up as a null context, which the constructor turns into a failed connection before
 * it uses the function table.
 */
#include "probe/TlsConnection.hpp"

#include "probe/OpenSsl.hpp"
#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace tarnwick::LocalServerProbe {

// Made only where openSsl() answered.
void SslContextFree::operator()(ssl_ctx_st* context) const {
    openSsl()->contextFree(context);
}

void TlsConnection::SslFree::operator()(ssl_st* ssl) const {
    openSsl()->sslFree(ssl);
}

SslContextPtr makeAcceptAnyCertificateContext() {
    const OpenSsl* ssl = openSsl();
    if (!ssl) return nullptr;
    SslContextPtr context(ssl->contextNew(ssl->clientMethod()));
    if (!context) return context;
    ssl->contextSetVerify(context.get(), SSL_VERIFY_NONE, nullptr);
    // Weak keys and old protocol versions still speak TLS; nothing is sent over the session,
    // so the system's security level has nothing to protect here.
    ssl->contextSetSecurityLevel(context.get(), 0);
    // SSL_CTX_set_min_proto_version is a macro over this control call, so there is no symbol of
    // that name to look up. Zero means the lowest version the library supports.
    ssl->contextControl(context.get(), SSL_CTRL_SET_MIN_PROTO_VERSION, 0, nullptr);
    return context;
}

TlsConnection::TlsConnection(ssl_ctx_st* context, const sockaddr_storage& address,
                             socklen_t length) {
    if (!context) {
        fail();
        return;
    }
    socket_ = UniqueFd(::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket_.get() < 0) {
        fail();
        return;
    }
    const OpenSsl& ssl = *openSsl();
    ssl_.reset(ssl.sslNew(context));
    BIO* incoming = ssl.bioNew(ssl.memoryMethod());
    BIO* outgoing = ssl.bioNew(ssl.memoryMethod());
    if (!ssl_ || !incoming || !outgoing) {
        // Until setBio() runs, both BIOs still belong to this function. BIO_free accepts null, so
        // it does not matter which allocation failed.
        ssl.bioFree(incoming);
        ssl.bioFree(outgoing);
        fail();
        return;
    }
    // An empty incoming buffer means "wait for more", not end of stream.
    ssl.bioControl(incoming, BIO_C_SET_BUF_MEM_EOF_RETURN, -1, nullptr);
    // Hands both BIOs to the SSL object, which frees them with itself; freeing them here
    // afterwards would be a double free.
    ssl.setBio(ssl_.get(), incoming, outgoing);
    ssl.setConnectState(ssl_.get());
    ssl.sslControl(ssl_.get(), SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                   const_cast<char*>("localhost"));

    int result = 0;
    do {
        result = ::connect(socket_.get(), reinterpret_cast<const sockaddr*>(&address), length);
    } while (result != 0 && errno == EINTR);
    // A connect that completes at once starts the handshake here. With EINPROGRESS, isConnecting_
    // stays true and advance() picks up the outcome.
    if (result == 0) {
        startHandshake();
    } else if (errno != EINPROGRESS) {
        fail();
    }
}

TlsConnection::~TlsConnection() = default;
TlsConnection::TlsConnection(TlsConnection&&) noexcept = default;
TlsConnection& TlsConnection::operator=(TlsConnection&&) noexcept = default;

int TlsConnection::pollDescriptor() const {
    // poll() skips negative descriptors, so an ended connection can keep its place in a poll
    // array.
    return progress_ == Progress::inProgress ? socket_.get() : -1;
}

short TlsConnection::pollEvents() const {
    if (progress_ != Progress::inProgress) return 0;
    if (isConnecting_) return POLLOUT;
    // POLLOUT is asked for only while bytes are queued: a connected socket is nearly always
    // writable, and poll() would otherwise return at once, over and over.
    return static_cast<short>(POLLIN | (outbox_.empty() ? 0 : POLLOUT));
}

TlsConnection::Progress TlsConnection::advance(short revents) {
    if (progress_ != Progress::inProgress || revents == 0) return progress_;
    if (isConnecting_) {
        int error = 0;
        socklen_t size = sizeof error;
        // An event on a connecting socket also comes when the connect was refused; SO_ERROR tells
        // the two apart.
        if (getsockopt(socket_.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return fail();
        return startHandshake();
    }
    if ((revents & POLLOUT) && !flush()) return fail();
    // Hang-up and error also go through receive(), so bytes that arrived before them still reach
    // the handshake.
    if (revents & (POLLIN | POLLHUP | POLLERR)) {
        if (!receive()) return fail();
        return stepHandshake();
    }
    return progress_;
}

void TlsConnection::cancel() {
    ssl_.reset();
    socket_.reset();
    outbox_.clear();
    // A connection that was already ready keeps that result; only an unfinished one becomes
    // failed.
    if (progress_ == Progress::inProgress) progress_ = Progress::failed;
}

TlsConnection::Progress TlsConnection::startHandshake() {
    isConnecting_ = false;
    return stepHandshake();
}

TlsConnection::Progress TlsConnection::stepHandshake() {
    const OpenSsl& ssl = *openSsl();
    const int result = ssl.doHandshake(ssl_.get());
    // SSL_get_error needs the result of the call just made and must follow it on the same thread,
    // before any other OpenSSL call. Wanting to read is the normal state between flights, as on
    // the first step, which produces the ClientHello and then waits.
    const int error = result == 1 ? SSL_ERROR_NONE : ssl.getError(ssl_.get(), result);
    if (error != SSL_ERROR_NONE && error != SSL_ERROR_WANT_READ) return fail();

    // Queue what the handshake wrote; the kernel takes it as the socket has room.
    char buffer[4096];
    int count = 0;
    while ((count = ssl.bioRead(ssl.writeBio(ssl_.get()), buffer, sizeof buffer)) > 0)
        outbox_.append(buffer, static_cast<size_t>(count));
    const bool isFlushed = flush();

    // The peer's Finished has been checked: it speaks TLS, whether or not our last flight
    // still reaches it.
    if (error == SSL_ERROR_NONE) {
        progress_ = Progress::ready;
        return progress_;
    }
    if (!isFlushed) return fail();
    // Waiting for bytes that can no longer come.
    if (isAtEndOfStream_) return fail();
    return progress_;
}

bool TlsConnection::receive() {
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::recv(socket_.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (count > 0) {
            if (openSsl()->bioWrite(openSsl()->readBio(ssl_.get()), buffer,
                                    static_cast<int>(count)) != count)
                return false;
            continue;
        }
        if (count == 0) {
            // Not a failure yet: bytes read before the close may complete the handshake, so
            // stepHandshake() checks this flag only after it has consumed them.
            isAtEndOfStream_ = true;
            return true;
        }
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

// True means no error, not that everything was sent. If 400 of 600 bytes go out before the socket
// is full, 200 stay in outbox_ and pollEvents() asks for POLLOUT.
bool TlsConnection::flush() {
    while (!outbox_.empty()) {
        const ssize_t count =
            ::send(socket_.get(), outbox_.data(), outbox_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count > 0) {
            outbox_.erase(0, static_cast<size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

TlsConnection::Progress TlsConnection::fail() {
    cancel();
    progress_ = Progress::failed;
    return progress_;
}

} // namespace tarnwick::LocalServerProbe
