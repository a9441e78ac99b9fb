#pragma once

// Real servers on real ports of the loopback addresses: free ports, a python3 listener (which
// counts as a development server) and openssl s_server speaking TLS. Each is killed and reaped
// when it goes out of scope.
#include "base/UniqueFd.hpp"
#include "tests/support/TestProcess.hpp"

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace tarnwick::testing {

// Debian's own python3: one in a folder of root's would not run as another user.
inline const std::string kPython = "/usr/bin/python3";

inline sockaddr_storage loopbackAddress(int family, uint16_t port, socklen_t& length) {
    sockaddr_storage address{};
    if (family == AF_INET) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof(sockaddr_in);
    } else {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        v6->sin6_addr = in6addr_loopback;
        length = sizeof(sockaddr_in6);
    }
    return address;
}

// A socket bound to `port` (0: any) of the loopback address of `family`, or none.
inline UniqueFd boundSocket(int family, uint16_t port) {
    UniqueFd socket(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket) return socket;
    if (family == AF_INET6) {
        const int on = 1;
        ::setsockopt(socket.get(), IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    }
    socklen_t length = 0;
    const auto address = loopbackAddress(family, port, length);
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0)
        socket.reset();
    return socket;
}

inline bool hasIpv6Loopback() {
    return static_cast<bool>(boundSocket(AF_INET6, 0));
}

// Sockets bound to one port number on 127.0.0.1 and (where there is IPv6) on ::1, so that
// nothing else in a parallel run can answer on the other address.
struct LoopbackPair {
    UniqueFd v4;
    UniqueFd v6;
    uint16_t port = 0;
};

inline LoopbackPair bindLoopbackPair() {
    const bool isDualStack = hasIpv6Loopback();
    for (int attempt = 0; attempt < 50; ++attempt) {
        LoopbackPair pair;
        pair.v4 = boundSocket(AF_INET, 0);
        if (!pair.v4) continue;
        sockaddr_in address{};
        socklen_t length = sizeof address;
        ::getsockname(pair.v4.get(), reinterpret_cast<sockaddr*>(&address), &length);
        pair.port = ntohs(address.sin_port);
        if (!isDualStack) return pair;
        pair.v6 = boundSocket(AF_INET6, pair.port);
        if (pair.v6) return pair;
    }
    return {};
}

// A port nobody listens on right now, on either loopback address.
inline uint16_t freePort() {
    return bindLoopbackPair().port;
}

inline bool accepting(uint16_t port, int family = AF_INET) {
    UniqueFd socket(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    socklen_t length = 0;
    const auto address = loopbackAddress(family, port, length);
    return ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), length) == 0;
}

// Whether `server` accepts connections on each of `ports` before it ends or the time is up.
inline bool waitAccepting(TestProcess& server, const std::vector<uint16_t>& ports,
                          int family = AF_INET, double seconds = 15) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (const auto port : ports)
        while (!accepting(port, family)) {
            if (!server.isRunning() || std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    return true;
}

struct ListenerOptions {
    bool ignoreTerm = false; // it survives SIGTERM
    // A second process shares the sockets, as forked server workers do; it dies with the first.
    bool forkWorker = false;
    std::string directory{};           // its working directory; empty: this process's
    std::vector<std::string> prefix{}; // a program that runs it, such as setpriv as another user
    bool newSession = false;           // its own session, without a terminal
};

// python3 listening on `ports` of 127.0.0.1, until it is stopped.
class Listener {
public:
    explicit Listener(std::vector<uint16_t> ports, const ListenerOptions& options = {})
        : ports_(std::move(ports)),
          process_(arguments(ports_, options),
                   {.directory = options.directory, .newSession = options.newSession}) {
        ready_ = waitAccepting(process_, ports_);
    }
    bool ready() const { return ready_; }
    pid_t pid() const { return process_.pid(); }
    TestProcess& process() { return process_; }
    const std::vector<uint16_t>& ports() const { return ports_; }

private:
    static std::vector<std::string> arguments(const std::vector<uint16_t>& ports,
                                              const ListenerOptions& options) {
        std::vector<std::string> argv = options.prefix;
        argv.insert(argv.end(),
                    {kPython, "-c",
                     "import ctypes, os, signal, socket, sys, time\n"
                     "if sys.argv[1] == '1': signal.signal(signal.SIGTERM, signal.SIG_IGN)\n"
                     "held = []\n"
                     "for port in sys.argv[3:]:\n"
                     "    s = socket.socket()\n"
                     "    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
                     "    s.bind(('127.0.0.1', int(port)))\n"
                     "    s.listen(16)\n"
                     "    held.append(s)\n"
                     "if sys.argv[2] == '1' and os.fork() == 0:\n"
                     "    ctypes.CDLL(None).prctl(1, signal.SIGKILL)\n"
                     "while True: time.sleep(3600)\n",
                     options.ignoreTerm ? "1" : "0", options.forkWorker ? "1" : "0"});
        for (const auto port : ports)
            argv.push_back(std::to_string(port));
        return argv;
    }

    std::vector<uint16_t> ports_;
    TestProcess process_;
    bool ready_ = false;
};

// Writes a new self-signed certificate for localhost and its key; false when openssl failed.
inline bool makeSelfSignedCertificate(const std::string& key, const std::string& certificate) {
    return runToEnd({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                     "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", certificate,
                     "-days", "2", "-subj", "/CN=localhost"})
               .exitCode() == 0;
}

struct TlsServerOptions {
    int family = AF_INET;                 // the loopback address it accepts on
    std::vector<std::string> arguments{}; // more s_server options
};

// openssl s_server answering every request with a status page.
class TlsServer {
public:
    // With a throw-away self-signed certificate made in `folder`.
    explicit TlsServer(const std::string& folder) : port_(freePort()) {
        const std::string key = folder + "/key.pem", certificate = folder + "/cert.pem";
        if (makeSelfSignedCertificate(key, certificate)) start(certificate, key, {});
    }
    TlsServer(const std::string& certificate, const std::string& key,
              const TlsServerOptions& options = {})
        : port_(freePort()) {
        start(certificate, key, options);
    }
    bool ready() const { return ready_; }
    uint16_t port() const { return port_; }

private:
    void start(const std::string& certificate, const std::string& key,
               const TlsServerOptions& options) {
        std::vector<std::string> argv = {"/usr/bin/openssl",
                                         "s_server",
                                         "-quiet",
                                         "-www",
                                         "-cert",
                                         certificate,
                                         "-key",
                                         key,
                                         "-accept",
                                         (options.family == AF_INET ? "127.0.0.1:" : "[::1]:") +
                                             std::to_string(port_)};
        argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
        server_.emplace(argv, ProcessOptions{.errors = Errors::quiet});
        ready_ = waitAccepting(*server_, {port_}, options.family);
    }

    uint16_t port_;
    std::optional<TestProcess> server_;
    bool ready_ = false;
};

} // namespace tarnwick::testing
