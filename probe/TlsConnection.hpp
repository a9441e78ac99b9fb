#pragma once

#include "base/UniqueFd.hpp"

#include <memory>
#include <string>
#include <sys/socket.h>

struct ssl_st;
struct ssl_ctx_st;

namespace tarnwick::LocalServerProbe {

struct SslContextFree {
    void operator()(ssl_ctx_st* context) const;
};
using SslContextPtr = std::unique_ptr<ssl_ctx_st, SslContextFree>;

// A TLS client context that accepts any certificate: the probe asks only whether the peer
// speaks TLS, and development servers mostly present self-signed or expired certificates.
SslContextPtr makeAcceptAnyCertificateContext();

// One attempt at a TLS handshake with a loopback address: a non-blocking TCP connect, then a
// client handshake over memory buffers so that every write goes out with MSG_NOSIGNAL (a peer
// that resets the connection must not raise SIGPIPE in the host process).
class TlsConnection {
public:
    enum class Progress { inProgress, ready, failed };

    // Starts connecting at once; a connection that cannot even start reports `failed`.
    TlsConnection(ssl_ctx_st* context, const sockaddr_storage& address, socklen_t length);
    ~TlsConnection();
    TlsConnection(TlsConnection&&) noexcept;
    TlsConnection& operator=(TlsConnection&&) noexcept;
    TlsConnection(const TlsConnection&) = delete;
    TlsConnection& operator=(const TlsConnection&) = delete;

    Progress progress() const { return progress_; }

    // The descriptor and events to poll while in progress; -1 once it has ended.
    int pollDescriptor() const;
    short pollEvents() const;

    // Moves the attempt on after poll() reported `revents` for its descriptor.
    Progress advance(short revents);

    // Ends the attempt and frees its socket and TLS state; later calls change nothing.
    void cancel();

private:
    Progress startHandshake();
    Progress stepHandshake();
    bool receive();
    bool flush();
    Progress fail();

    struct SslFree {
        void operator()(ssl_st* ssl) const;
    };

    UniqueFd socket_;
    std::unique_ptr<ssl_st, SslFree> ssl_;
    std::string outbox_;
    bool isConnecting_ = true;
    bool isAtEndOfStream_ = false;
    Progress progress_ = Progress::inProgress;
};

} // namespace tarnwick::LocalServerProbe
