/*
 * Runs one TCP connect and TLS client handshake without blocking, passing the TLS bytes through
 * memory buffers rather than the socket. The constructor starts the connect; each advance() then
 * settles that connect or moves bytes. receive() fills the TLS read buffer, stepHandshake() runs
 * the handshake and collects its output in outbox_, and flush() sends it. Once progress_ has left
 * inProgress, polling asks for nothing and advance() just repeats the result.
 */
#include "probe/TlsConnection.hpp"

#include <cerrno>
#include <openssl/bio.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <unistd.h>

namespace tarnwick::LocalServerProbe {

void SslContextFree::operator()(ssl_ctx_st* context) const {
    SSL_CTX_free(context);
}

void TlsConnection::SslFree::operator()(ssl_st* ssl) const {
    SSL_free(ssl);
}

SslContextPtr makeAcceptAnyCertificateContext() {
    SslContextPtr context(SSL_CTX_new(TLS_client_method()));
    if (!context) return context;
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_NONE, nullptr);
    // Weak keys and old protocol versions still speak TLS; nothing is sent over the session,
    // so the system's security level has nothing to protect here.
    SSL_CTX_set_security_level(context.get(), 0);
    // Zero lowers the floor to the oldest version the TLS library was built with.
    SSL_CTX_set_min_proto_version(context.get(), 0);
    return context;
}

TlsConnection::TlsConnection(ssl_ctx_st* context, const sockaddr_storage& address,
                             socklen_t length) {
    // makeAcceptAnyCertificateContext() can return null; the attempt then ends before a socket is
    // opened.
    if (!context) {
        fail();
        return;
    }
    socket_ = UniqueFd(::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket_.get() < 0) {
        fail();
        return;
    }
    ssl_.reset(SSL_new(context));
    BIO* incoming = BIO_new(BIO_s_mem());
    BIO* outgoing = BIO_new(BIO_s_mem());
    if (!ssl_ || !incoming || !outgoing) {
        // Until SSL_set_bio() runs, both buffers belong to this constructor. BIO_free() accepts
        // null, so this also covers the case where just one allocation failed.
        BIO_free(incoming);
        BIO_free(outgoing);
        fail();
        return;
    }
    // An empty incoming buffer means "wait for more", not end of stream.
    BIO_set_mem_eof_return(incoming, -1);
    // Ownership of both buffers passes to ssl_ here; freeing them separately after this would free
    // them twice.
    SSL_set_bio(ssl_.get(), incoming, outgoing);
    SSL_set_connect_state(ssl_.get());
    SSL_set_tlsext_host_name(ssl_.get(), "localhost");

    int result = 0;
    do {
        result = ::connect(socket_.get(), reinterpret_cast<const sockaddr*>(&address), length);
    } while (result != 0 && errno == EINTR);
    // A connect that completes at once goes straight to the handshake. With EINPROGRESS,
    // isConnecting_ stays true and advance() takes over.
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
    // poll() skips negative descriptors, so an ended attempt can keep its place in a poll set.
    return progress_ == Progress::inProgress ? socket_.get() : -1;
}

short TlsConnection::pollEvents() const {
    if (progress_ != Progress::inProgress) return 0;
    if (isConnecting_) return POLLOUT;
    // POLLOUT is asked for only while bytes are queued; an idle socket is nearly always writable
    // and would wake poll() over and over.
    return static_cast<short>(POLLIN | (outbox_.empty() ? 0 : POLLOUT));
}

TlsConnection::Progress TlsConnection::advance(short revents) {
    if (progress_ != Progress::inProgress || revents == 0) return progress_;
    if (isConnecting_) {
        int error = 0;
        socklen_t size = sizeof error;
        // Writability says only that the connect has ended. SO_ERROR tells how: 0 for connected,
        // otherwise the reason it failed.
        if (getsockopt(socket_.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return fail();
        return startHandshake();
    }
    if ((revents & POLLOUT) && !flush()) return fail();
    // A hang-up or error is still read from first, because bytes that arrived before it may
    // complete the handshake.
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
    // A result of ready survives cancel(), so stopping the other attempts does not rewrite a
    // success.
    if (progress_ == Progress::inProgress) progress_ = Progress::failed;
}

TlsConnection::Progress TlsConnection::startHandshake() {
    isConnecting_ = false;
    return stepHandshake();
}

TlsConnection::Progress TlsConnection::stepHandshake() {
    const int result = SSL_do_handshake(ssl_.get());
    // Wanting more input is the one unfinished state accepted; the memory buffer takes all output,
    // so the handshake does not wait to write.
    const int error = result == 1 ? SSL_ERROR_NONE : SSL_get_error(ssl_.get(), result);
    if (error != SSL_ERROR_NONE && error != SSL_ERROR_WANT_READ) return fail();

    // Queue what the handshake wrote; the kernel takes it as the socket has room.
    char buffer[4096];
    int count = 0;
    while ((count = BIO_read(SSL_get_wbio(ssl_.get()), buffer, sizeof buffer)) > 0)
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
            if (BIO_write(SSL_get_rbio(ssl_.get()), buffer, static_cast<int>(count)) != count)
                return false;
            continue;
        }
        if (count == 0) {
            // End of stream is not a failure yet: stepHandshake() first tries the bytes received
            // before it.
            isAtEndOfStream_ = true;
            return true;
        }
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

bool TlsConnection::flush() {
    while (!outbox_.empty()) {
        const ssize_t count =
            ::send(socket_.get(), outbox_.data(), outbox_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count > 0) {
            outbox_.erase(0, static_cast<size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        // A full socket buffer counts as success; the unsent rest stays in outbox_ until the next
        // POLLOUT.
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
