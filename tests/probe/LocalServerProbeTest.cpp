/*
 * Runs the probe against real local servers and checks which scheme, "https" or "http", it answers
 * and how long it takes. The helpers supply TLS servers with current or expired certificates, a
 * plain HTTP server, a listener that stays silent, and ports nobody listens on. Most checks call
 * the blocking probe::scheme, partly through a wrapper that measures the elapsed time. The last
 * two tests drive startProbe and finishProbe instead, and count how often the callback is given an
 * answer. TLS tests share one set of certificates, made on first use, so they assert that making
 * them succeeded before they start a server.
 */
#include "probe/LocalServerProbe.hpp"

#include "tests/support/Eventually.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestServers.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace probe = tarnwick::LocalServerProbe;
using tarnwick::UniqueFd;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using namespace tarnwick::testing;

namespace {

// Generous enough for a loaded CI machine running the suite in parallel under sanitizers.
constexpr double slackSeconds = 5.0;

// Listens on both loopback addresses, accepts every connection and never says a word.
class SilentServer {
public:
    SilentServer() : sockets_(bindLoopbackPair()) {
        // Both sockets listen before the thread starts, so a client can connect as soon as the
        // constructor returns. The IPv6 socket is optional, and a negative descriptor means there
        // is none.
        listen(sockets_.v4.get(), 16);
        if (sockets_.v6.get() >= 0) listen(sockets_.v6.get(), 16);
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) == 0) {
            stopRead_ = UniqueFd(fds[0]);
            stopWrite_ = UniqueFd(fds[1]);
        }
        // Started last, because the thread reads the sockets and the stop pipe without a lock.
        thread_ = std::thread([this] { acceptAndHold(); });
    }
    ~SilentServer() {
        const char stop = 's';
        // The byte wakes the poll, which has no time-out of its own. Joining afterwards keeps the
        // descriptors open until the thread no longer uses them.
        [[maybe_unused]] const auto written = write(stopWrite_.get(), &stop, 1);
        thread_.join();
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    uint16_t port() const { return sockets_.port; }

private:
    void acceptAndHold() {
        for (;;) {
            // poll skips an entry with a negative descriptor and leaves its revents at 0, so a
            // missing IPv6 socket needs no special case.
            pollfd fds[3] = {{stopRead_.get(), POLLIN, 0},
                             {sockets_.v4.get(), POLLIN, 0},
                             {sockets_.v6.get(), POLLIN, 0}};
            // A failed poll, for example one interrupted by a signal, is simply tried again, since
            // revents holds nothing usable then.
            if (poll(fds, 3, -1) < 0) continue;
            if (fds[0].revents) return;
            // Accepted connections are kept in held_ rather than dropped. Closing one would end
            // the client's attempt early, and the probe would no longer meet silence.
            for (int i = 1; i < 3; ++i)
                if (fds[i].revents & POLLIN)
                    held_.emplace_back(accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC));
        }
    }

    LoopbackPair sockets_;
    UniqueFd stopRead_;
    UniqueFd stopWrite_;
    // Touched by the thread alone while it runs, so it needs no lock. It is destroyed after the
    // join.
    std::vector<UniqueFd> held_;
    std::thread thread_;
};

enum class Certificate { selfSigned, expired };

// Self-signed certificates made once per test program: one current, one long expired.
class Certificates {
public:
    Certificates() {
        const auto& dir = folder_.path();
        // Comes first because the openssl commands below sign with the key at this path.
        ok_ = makeSelfSignedCertificate(key(), certificate(Certificate::selfSigned));
        // `req` cannot set past dates; a throw-away self-signing authority can.
        folder_.write("ca.cnf", "[ca]\ndefault_ca = probe\n[probe]\ndatabase = " +
                                    (dir / "index.txt").string() + "\nnew_certs_dir = " +
                                    dir.string() + "\nserial = " + (dir / "serial").string() +
                                    "\ndefault_md = sha256\npolicy = anything\n"
                                    "[anything]\ncommonName = supplied\n");
        // The empty database and the first serial number are files that `openssl ca` expects to
        // find before it signs anything.
        folder_.write("index.txt", "");
        folder_.write("serial", "01\n");
        // The chain stops at the first failure, so the signing step never runs without its
        // request. The second certificate is valid for a single day, from 1 to 2 January 2020.
        ok_ = ok_ &&
              succeeds({"/usr/bin/openssl", "req", "-new", "-key", key(), "-out",
                        (dir / "request.csr").string(), "-subj", "/CN=localhost"}) &&
              succeeds({"/usr/bin/openssl", "ca", "-batch", "-selfsign", "-notext", "-config",
                        (dir / "ca.cnf").string(), "-keyfile", key(), "-in",
                        (dir / "request.csr").string(), "-out", certificate(Certificate::expired),
                        "-startdate", "20200101000000Z", "-enddate", "20200102000000Z"});
    }
    bool ok() const { return ok_; }
    std::string key() const { return (folder_.path() / "key.pem").string(); }
    std::string certificate(Certificate kind) const {
        return (folder_.path() / (kind == Certificate::expired ? "expired.pem" : "current.pem"))
            .string();
    }

private:
    static bool succeeds(const std::vector<std::string>& argv) {
        return runToEnd(argv).exitCode() == 0;
    }

    TempDir folder_;
    bool ok_ = false;
};

// Built on the first call and shared from then on, so the openssl commands run once however many
// tests need them. A failure does not throw here but shows in ok().
const Certificates& certificates() {
    static const Certificates made;
    return made;
}

// `openssl s_server` with one of those certificates on the loopback address of `family`.
TlsServer startTlsServer(int family, Certificate kind,
                         const std::vector<std::string>& options = {}) {
    return TlsServer(certificates().certificate(kind), certificates().key(),
                     {.family = family, .arguments = options});
}

// Python's plain HTTP server on 127.0.0.1.
class HttpServer {
public:
    // port_ is declared before process_ and therefore initialised first, which matters because the
    // command line contains the port. The constructor does not wait for the server, so a test has
    // to call ready() before it probes.
    HttpServer()
        : port_(freePort()),
          process_({kPython, "-m", "http.server", "--bind", "127.0.0.1", std::to_string(port_)},
                   {.errors = Errors::quiet}) {}
    bool ready() { return waitAccepting(process_, {port_}); }
    uint16_t port() const { return port_; }

private:
    uint16_t port_;
    TestProcess process_;
};

struct Timed {
    std::string answer;
    double seconds = 0;
};

// The port stays a 64-bit number so that values outside the port range reach the probe unchanged.
// The steady clock keeps a change of the system time out of the measurement.
Timed timedScheme(int64_t port, double timeout) {
    const auto start = Clock::now();
    Timed result;
    result.answer = probe::scheme(port, timeout);
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

// The iterator's own open directory is counted too. That adds the same one to each count, so two
// results can still be compared.
size_t openDescriptorCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// --- TLS servers answer "https" whatever their certificate and address -------------------

struct TlsCase {
    // Also becomes the last part of the test's name, as in
    // Servers/TlsServerTest.AnswersHttps/ExpiredOnIpv4, so it may hold only characters that
    // GoogleTest accepts there.
    std::string name;
    int family;
    Certificate certificate;
    std::vector<std::string> serverOptions;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const TlsCase& c, std::ostream* out) {
    *out << c.name;
}

class TlsServerTest : public testing::TestWithParam<TlsCase> {};

TEST_P(TlsServerTest, AnswersHttps) {
    const auto& c = GetParam();
    if (c.family == AF_INET6 && !hasIpv6Loopback()) GTEST_SKIP() << "no IPv6 loopback";
    ASSERT_TRUE(certificates().ok());
    auto server = startTlsServer(c.family, c.certificate, c.serverOptions);
    ASSERT_TRUE(server.ready());
    EXPECT_EQ(probe::scheme(server.port(), 5.0), "https");
}

// The cases vary address family, certificate and protocol version while the expected answer stays
// the same. The last one also lowers OpenSSL's security level to 0, because higher levels can
// refuse TLS 1.0 altogether.
INSTANTIATE_TEST_SUITE_P(
    Servers, TlsServerTest,
    testing::Values(TlsCase{"SelfSignedOnIpv4", AF_INET, Certificate::selfSigned, {}},
                    // The refused IPv4 attempt must not decide before the IPv6 handshake.
                    TlsCase{"SelfSignedOnIpv6Only", AF_INET6, Certificate::selfSigned, {}},
                    TlsCase{"ExpiredOnIpv4", AF_INET, Certificate::expired, {}},
                    // Outdated, yet TLS: the browser must be sent to https, not to plain text.
                    TlsCase{"Tls10Only",
                            AF_INET,
                            Certificate::selfSigned,
                            {"-tls1", "-cipher", "DEFAULT@SECLEVEL=0"}}),
    [](const auto& info) { return info.param.name; });

// --- Everything else answers "http", early when both attempts end, else at the time-out --

TEST(LocalServerProbeTest, ServersWithoutTlsAnswerHttpWithinTheirTimeOut) {
    HttpServer http;
    ASSERT_TRUE(http.ready());
    SilentServer silent;
    // Port 0 would be answered without any connection, and the silent case would then not test
    // waiting at all.
    ASSERT_NE(silent.port(), 0);
    struct Case {
        std::string name;
        uint16_t port;
        double timeout;
        bool waitsForTheTimeOut; // no attempt ends before it
        // Upper bound in seconds. The plain server must answer within 5 of its 10 seconds, which
        // shows that the probe did not sit out the time-out. The other two get their time-out plus
        // the slack, 7 and 5.5 seconds.
        double answeredWithin;
    };
    const std::vector<Case> cases = {
        {"plain HTTP server, without waiting for the time-out", http.port(), 10.0, false, 10.0 / 2},
        {"port without a listener, by the time-out", freePort(), 2.0, false, 2.0 + slackSeconds},
        {"silent server, at the time-out", silent.port(), 0.5, true, 0.5 + slackSeconds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = timedScheme(c.port, c.timeout);
        EXPECT_EQ(result.answer, "http");
        if (c.waitsForTheTimeOut) {
            // The lower bound shows that silence was waited out and not taken for an answer at
            // once.
            EXPECT_GE(result.seconds, c.timeout);
        }
        EXPECT_LT(result.seconds, c.answeredWithin);
    }
}

// An abstract socket name, which one process at most can hold and which goes with it.
UniqueFd claimName(std::string_view name) {
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copied from index 1 on: the zero byte left at index 0 is what makes the name abstract, so no
    // file is created.
    name.copy(address.sun_path + 1, std::min(name.size(), sizeof address.sun_path - 1));
    // The length must be exact, since the bytes it covers are all part of an abstract name. A name
    // of 24 characters gives 2 + 1 + 24 = 27 on Linux.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0)
        socket.reset();
    return socket;
}

// The highest port is probed like any other: a TLS server there answers "https", and a
// plain listener there is reached before "http" comes back.
TEST(LocalServerProbeTest, HighestPortIsProbedLikeAnyOther) {
    constexpr uint16_t highest = 65535;
    // The same test of another build folder wants the same port: one at a time.
    UniqueFd turn;
    // The assignment inside the condition keeps the descriptor in turn, which holds the name until
    // the test ends.
    ASSERT_TRUE(eventually([&] { return bool(turn = claimName("tarnwick-test-port-65535")); },
                           std::chrono::minutes(2)));
    // A foreign listener on either loopback address could answer the probe in place of the test's
    // own server, so the test is skipped then.
    if (accepting(highest, AF_INET) || (hasIpv6Loopback() && accepting(highest, AF_INET6)))
        GTEST_SKIP() << "port 65535 is taken";
    ASSERT_TRUE(certificates().ok());
    {
        SCOPED_TRACE("TLS server");
        // Started by hand because the port is fixed here. The process object goes out of scope
        // with this block, before the plain listener binds the same port.
        TestProcess tls({"/usr/bin/openssl", "s_server", "-quiet", "-www", "-cert",
                         certificates().certificate(Certificate::selfSigned), "-key",
                         certificates().key(), "-accept", "127.0.0.1:" + std::to_string(highest)},
                        {.errors = Errors::quiet});
        if (!waitAccepting(tls, {highest})) GTEST_SKIP() << "port 65535 was taken meanwhile";
        EXPECT_EQ(probe::scheme(highest, 5.0), "https");
    }
    {
        SCOPED_TRACE("plain listener");
        // The TLS server's closed connections may linger on the port.
        UniqueFd plain(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        const int on = 1;
        // Without this option, bind could fail with "address already in use" while those old
        // connections are in TIME_WAIT.
        setsockopt(plain.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        socklen_t length = 0;
        const auto address = loopbackAddress(AF_INET, highest, length);
        if (bind(plain.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
            listen(plain.get(), 4) != 0)
            GTEST_SKIP() << "port 65535 was taken meanwhile";
        // Never answered, the attempt ends at the time-out; the kernel queues it meanwhile.
        EXPECT_EQ(probe::scheme(highest, 0.5), "http");
        // The listener is non-blocking, so if the probe never connected this returns -1 at once
        // and the check below fails instead of the test hanging.
        const UniqueFd reached(accept4(plain.get(), nullptr, nullptr, SOCK_CLOEXEC));
        EXPECT_TRUE(reached) << "the probe did not connect";
    }
}

TEST(LocalServerProbeTest, PortsThatAreNoEndpointAnswerHttpAtOnce) {
    const double timeout = 30.0;
    // Several of these would turn into other ports if cut to fewer bits: 70000 becomes 4464 in 16
    // bits, and -4294967296 becomes 0 in 32 bits.
    for (const int64_t port : {int64_t{-1}, int64_t{0}, int64_t{65536}, int64_t{70000},
                               int64_t{-4294967296}, INT64_MAX, INT64_MIN}) {
        SCOPED_TRACE(port);
        const auto result = timedScheme(port, timeout);
        EXPECT_EQ(result.answer, "http");
        // The time-out is long on purpose: an answer within 15 seconds cannot have come from
        // waiting for it.
        EXPECT_LT(result.seconds, timeout / 2);
    }
}

TEST(LocalServerProbeTest, TimeOutThatIsNoDurationEndsTheProbe) {
    // A silent server, so that no connection attempt ends by itself and only the handling of the
    // time-out can end the probe.
    SilentServer server;
    ASSERT_NE(server.port(), 0);
    // NaN is the awkward one: it compares false with every number, so a deadline computed from it
    // might never count as reached.
    for (const double timeout : {-1.0, 0.0, std::nan("")}) {
        SCOPED_TRACE(timeout);
        const auto result = timedScheme(server.port(), timeout);
        EXPECT_EQ(result.answer, "http");
        EXPECT_LT(result.seconds, slackSeconds);
    }
}

TEST(LocalServerProbeTest, HundredProbesLeaveNoDescriptorOpen) {
    ASSERT_TRUE(certificates().ok());
    auto tls = startTlsServer(AF_INET, Certificate::selfSigned);
    HttpServer http;
    ASSERT_TRUE(tls.ready());
    ASSERT_TRUE(http.ready());
    const std::vector<std::pair<uint16_t, std::string>> targets = {
        {tls.port(), "https"}, {http.port(), "http"}, {freePort(), "http"}};

    // Counted after both servers are up and the targets are built, so that the descriptors they
    // hold are part of the baseline.
    const auto before = openDescriptorCount();
    for (int i = 0; i < 100; ++i) {
        // Takes the targets in turn: probes 0, 3, 6 and so on meet the TLS server. Of the 100
        // probes, 34 go there, 33 to the HTTP server and 33 to the port without a listener.
        const auto& [port, expected] = targets[static_cast<size_t>(i) % targets.size()];
        ASSERT_EQ(probe::scheme(port, 5.0), expected) << "probe " << i;
    }
    EXPECT_EQ(openDescriptorCount(), before);
}

// --- The answer leaves exactly once ------------------------------------------------------

struct Deliveries {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> answers;

    void add(std::string answer) {
        {
            std::lock_guard guard(lock);
            answers.push_back(std::move(answer));
        }
        // Notifies after the lock is released, so a woken waiter does not block on it straight
        // away.
        changed.notify_all();
    }
    // An answer that came before the call counts as well, because the predicate is checked before
    // waiting. Returns false if the limit passes with none.
    bool waitForFirst(std::chrono::seconds limit) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, limit, [this] { return !answers.empty(); });
    }
    // Waits all of `limit` unless a second answer comes sooner.
    void waitForASecond(std::chrono::duration<double> limit) {
        std::unique_lock guard(lock);
        changed.wait_for(guard, limit, [this] { return answers.size() > 1; });
    }
    std::vector<std::string> snapshot() {
        std::lock_guard guard(lock);
        return answers;
    }
};

TEST(LocalServerProbeTest, StartProbeDeliversExactlyOnce) {
    ASSERT_TRUE(certificates().ok());
    auto tls = startTlsServer(AF_INET, Certificate::selfSigned);
    ASSERT_TRUE(tls.ready());
    SilentServer silent;
    struct Case {
        std::string name;
        int64_t port;
        std::string expected;
    };
    const std::vector<Case> cases = {{"handshake", tls.port(), "https"},
                                     {"silence", silent.port(), "http"},
                                     {"refused", freePort(), "http"},
                                     {"no endpoint", -1, "http"}};
    const double timeout = 0.5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Shared with the callback, so that a late second answer would still find a live object
        // after this loop has moved on.
        auto deliveries = std::make_shared<Deliveries>();
        probe::startProbe(c.port, timeout,
                          [deliveries](std::string answer) { deliveries->add(std::move(answer)); });
        ASSERT_TRUE(deliveries->waitForFirst(std::chrono::seconds(10)));
        // Past the deadline: the time-out and the cancelled connections must add nothing.
        deliveries->waitForASecond(std::chrono::duration<double>(timeout + 0.5));
        // Comparing the whole list checks the answer and the count together: a second delivery
        // fails even if it repeats the first.
        EXPECT_EQ(deliveries->snapshot(), std::vector<std::string>{c.expected});
    }
}

TEST(LocalServerProbeTest, FinishProbeDeliversTheFirstAnswerAndCancelsTheConnections) {
    SilentServer server;
    probe::ProbeState state;
    const auto context = probe::makeAcceptAnyCertificateContext();
    socklen_t length = 0;
    const auto address = loopbackAddress(AF_INET, server.port(), length);
    state.connections.emplace_back(context.get(), address, length);
    // The server never replies to the handshake, so the connection is still open and finishProbe
    // has something to cancel.
    ASSERT_EQ(state.connections[0].progress(), probe::TlsConnection::Progress::inProgress);

    std::vector<std::string> delivered;
    const auto deliver = [&delivered](std::string answer) { delivered.push_back(answer); };
    probe::finishProbe(state, "https", deliver);
    // Given a different answer on purpose: had it been delivered as well, or replaced the first,
    // the list below would show it.
    probe::finishProbe(state, "http", deliver);

    EXPECT_EQ(delivered, std::vector<std::string>{"https"});
    EXPECT_TRUE(state.finished);
    // The connection object stays in the list. A descriptor of -1 tells that there is nothing left
    // to poll.
    EXPECT_EQ(state.connections[0].pollDescriptor(), -1);
}

} // namespace
