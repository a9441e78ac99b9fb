#include "probe/LocalServerProbe.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace probe = tarnwick::LocalServerProbe;
using probe::FileDescriptor;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

// Generous enough for a loaded CI machine running the suite in parallel under sanitizers.
constexpr double slackSeconds = 5.0;

// A program started with its standard streams on the null device, killed when the guard goes.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& arguments) {
        std::vector<char*> argv;
        for (const auto& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ChildProcess() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool isRunning() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == 0) return true;
        pid_ = -1;
        return false;
    }

    // The exit status, or -1 when it did not start or exit normally.
    int wait() {
        if (pid_ <= 0) return -1;
        int status = 0;
        const pid_t reaped = waitpid(pid_, &status, 0);
        pid_ = -1;
        return reaped > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
};

int run(const std::vector<std::string>& arguments) {
    return ChildProcess(arguments).wait();
}

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "tarnwick-probe-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

sockaddr_storage loopback(int family, uint16_t port, socklen_t& length) {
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

FileDescriptor boundSocket(int family, uint16_t port) {
    FileDescriptor socket(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) return socket;
    if (family == AF_INET6) {
        const int on = 1;
        setsockopt(socket.get(), IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    }
    socklen_t length = 0;
    const auto address = loopback(family, port, length);
    if (bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0)
        socket.reset();
    return socket;
}

bool hasIpv6Loopback() {
    return boundSocket(AF_INET6, 0).get() >= 0;
}

uint16_t boundPort(const FileDescriptor& socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

// Sockets bound to one port number on 127.0.0.1 and (where there is IPv6) on ::1, so that
// nothing else in a parallel run can answer the probe on the other address.
struct LoopbackPair {
    FileDescriptor v4;
    FileDescriptor v6;
    uint16_t port = 0;
};

LoopbackPair bindLoopbackPair() {
    const bool isDualStack = hasIpv6Loopback();
    for (int attempt = 0; attempt < 50; ++attempt) {
        LoopbackPair pair;
        pair.v4 = boundSocket(AF_INET, 0);
        if (pair.v4.get() < 0) continue;
        pair.port = boundPort(pair.v4);
        if (!isDualStack) return pair;
        pair.v6 = boundSocket(AF_INET6, pair.port);
        if (pair.v6.get() >= 0) return pair;
    }
    return {};
}

// A port free on both loopback addresses at the moment of asking.
uint16_t freePort() {
    return bindLoopbackPair().port;
}

bool acceptsConnections(int family, uint16_t port) {
    FileDescriptor socket(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    socklen_t length = 0;
    const auto address = loopback(family, port, length);
    return connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), length) == 0;
}

bool waitUntilAccepting(ChildProcess& server, int family, uint16_t port) {
    const auto giveUp = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < giveUp) {
        if (!server.isRunning()) return false;
        if (acceptsConnections(family, port)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Listens on both loopback addresses, accepts every connection and never says a word.
class SilentServer {
public:
    SilentServer() : sockets_(bindLoopbackPair()) {
        listen(sockets_.v4.get(), 16);
        if (sockets_.v6.get() >= 0) listen(sockets_.v6.get(), 16);
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) == 0) {
            stopRead_ = FileDescriptor(fds[0]);
            stopWrite_ = FileDescriptor(fds[1]);
        }
        thread_ = std::thread([this] { acceptAndHold(); });
    }
    ~SilentServer() {
        const char stop = 's';
        [[maybe_unused]] const auto written = write(stopWrite_.get(), &stop, 1);
        thread_.join();
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    uint16_t port() const { return sockets_.port; }

private:
    void acceptAndHold() {
        for (;;) {
            pollfd fds[3] = {{stopRead_.get(), POLLIN, 0},
                             {sockets_.v4.get(), POLLIN, 0},
                             {sockets_.v6.get(), POLLIN, 0}};
            if (poll(fds, 3, -1) < 0) continue;
            if (fds[0].revents) return;
            for (int i = 1; i < 3; ++i)
                if (fds[i].revents & POLLIN)
                    held_.emplace_back(accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC));
        }
    }

    LoopbackPair sockets_;
    FileDescriptor stopRead_;
    FileDescriptor stopWrite_;
    std::vector<FileDescriptor> held_;
    std::thread thread_;
};

enum class Certificate { selfSigned, expired };

// Self-signed certificates made once per test program: one current, one long expired.
class Certificates {
public:
    Certificates() {
        const auto& dir = folder_.path();
        ok_ = run({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                   "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key(), "-out",
                   certificate(Certificate::selfSigned), "-days", "2", "-subj", "/CN=localhost"}) ==
              0;
        // `req` cannot set past dates; a throw-away self-signing authority can.
        std::ofstream(dir / "ca.cnf")
            << "[ca]\ndefault_ca = probe\n[probe]\ndatabase = " << (dir / "index.txt").string()
            << "\nnew_certs_dir = " << dir.string() << "\nserial = " << (dir / "serial").string()
            << "\ndefault_md = sha256\npolicy = anything\n"
               "[anything]\ncommonName = supplied\n";
        std::ofstream(dir / "index.txt");
        std::ofstream(dir / "serial") << "01\n";
        ok_ = ok_ &&
              run({"/usr/bin/openssl", "req", "-new", "-key", key(), "-out",
                   (dir / "request.csr").string(), "-subj", "/CN=localhost"}) == 0 &&
              run({"/usr/bin/openssl", "ca", "-batch", "-selfsign", "-notext", "-config",
                   (dir / "ca.cnf").string(), "-keyfile", key(), "-in",
                   (dir / "request.csr").string(), "-out", certificate(Certificate::expired),
                   "-startdate", "20200101000000Z", "-enddate", "20200102000000Z"}) == 0;
    }
    bool ok() const { return ok_; }
    std::string key() const { return (folder_.path() / "key.pem").string(); }
    std::string certificate(Certificate kind) const {
        return (folder_.path() / (kind == Certificate::expired ? "expired.pem" : "current.pem"))
            .string();
    }

private:
    TemporaryFolder folder_;
    bool ok_ = false;
};

const Certificates& certificates() {
    static const Certificates made;
    return made;
}

// `openssl s_server` with a self-signed certificate on one loopback address.
class TlsServer {
public:
    TlsServer(int family, Certificate kind, const std::vector<std::string>& options = {})
        : family_(family), port_(freePort()), process_(arguments(family, kind, options)) {}
    bool waitUntilReady() { return waitUntilAccepting(process_, family_, port_); }
    uint16_t port() const { return port_; }

private:
    std::vector<std::string> arguments(int family, Certificate kind,
                                       const std::vector<std::string>& options) const {
        std::vector<std::string> all = {"/usr/bin/openssl",
                                        "s_server",
                                        "-quiet",
                                        "-www",
                                        "-cert",
                                        certificates().certificate(kind),
                                        "-key",
                                        certificates().key(),
                                        "-accept",
                                        (family == AF_INET ? "127.0.0.1:" : "[::1]:") +
                                            std::to_string(port_)};
        all.insert(all.end(), options.begin(), options.end());
        return all;
    }

    int family_;
    uint16_t port_;
    ChildProcess process_;
};

// Python's plain HTTP server on 127.0.0.1.
class HttpServer {
public:
    HttpServer()
        : port_(freePort()), process_({"/usr/bin/python3", "-m", "http.server", "--bind",
                                       "127.0.0.1", std::to_string(port_)}) {}
    bool waitUntilReady() { return waitUntilAccepting(process_, AF_INET, port_); }
    uint16_t port() const { return port_; }

private:
    uint16_t port_;
    ChildProcess process_;
};

struct Timed {
    std::string answer;
    double seconds = 0;
};

Timed timedScheme(int64_t port, double timeout) {
    const auto start = Clock::now();
    Timed result;
    result.answer = probe::scheme(port, timeout);
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

size_t openDescriptorCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// --- TLS servers answer "https" whatever their certificate and address -------------------

struct TlsCase {
    std::string name;
    int family;
    Certificate certificate;
    std::vector<std::string> serverOptions;
};

void PrintTo(const TlsCase& c, std::ostream* out) {
    *out << c.name;
}

class TlsServerTest : public testing::TestWithParam<TlsCase> {};

TEST_P(TlsServerTest, AnswersHttps) {
    const auto& c = GetParam();
    if (c.family == AF_INET6 && !hasIpv6Loopback()) GTEST_SKIP() << "no IPv6 loopback";
    ASSERT_TRUE(certificates().ok());
    TlsServer server(c.family, c.certificate, c.serverOptions);
    ASSERT_TRUE(server.waitUntilReady());
    EXPECT_EQ(probe::scheme(server.port(), 5.0), "https");
}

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

TEST(LocalServerProbeTest, PlainHttpServerAnswersHttpWithoutWaitingForTheTimeOut) {
    HttpServer server;
    ASSERT_TRUE(server.waitUntilReady());
    const double timeout = 10.0;
    const auto result = timedScheme(server.port(), timeout);
    EXPECT_EQ(result.answer, "http");
    EXPECT_LT(result.seconds, timeout / 2);
}

TEST(LocalServerProbeTest, PortWithoutListenerAnswersHttpByTheTimeOut) {
    const double timeout = 2.0;
    const auto result = timedScheme(freePort(), timeout);
    EXPECT_EQ(result.answer, "http");
    EXPECT_LT(result.seconds, timeout + slackSeconds);
}

TEST(LocalServerProbeTest, SilentServerAnswersHttpAtTheTimeOut) {
    SilentServer server;
    ASSERT_NE(server.port(), 0);
    const double timeout = 0.5;
    const auto result = timedScheme(server.port(), timeout);
    EXPECT_EQ(result.answer, "http");
    EXPECT_GE(result.seconds, timeout);
    EXPECT_LT(result.seconds, timeout + slackSeconds);
}

TEST(LocalServerProbeTest, PortsThatAreNoEndpointAnswerHttpAtOnce) {
    const double timeout = 30.0;
    for (const int64_t port : {int64_t{-1}, int64_t{0}, int64_t{65536}, int64_t{70000},
                               int64_t{-4294967296}, INT64_MAX, INT64_MIN}) {
        SCOPED_TRACE(port);
        const auto result = timedScheme(port, timeout);
        EXPECT_EQ(result.answer, "http");
        EXPECT_LT(result.seconds, timeout / 2);
    }
}

TEST(LocalServerProbeTest, TimeOutThatIsNoDurationEndsTheProbe) {
    SilentServer server;
    ASSERT_NE(server.port(), 0);
    for (const double timeout : {-1.0, 0.0, std::nan("")}) {
        SCOPED_TRACE(timeout);
        const auto result = timedScheme(server.port(), timeout);
        EXPECT_EQ(result.answer, "http");
        EXPECT_LT(result.seconds, slackSeconds);
    }
}

TEST(LocalServerProbeTest, HundredProbesLeaveNoDescriptorOpen) {
    ASSERT_TRUE(certificates().ok());
    TlsServer tls(AF_INET, Certificate::selfSigned);
    HttpServer http;
    ASSERT_TRUE(tls.waitUntilReady());
    ASSERT_TRUE(http.waitUntilReady());
    const std::vector<std::pair<uint16_t, std::string>> targets = {
        {tls.port(), "https"}, {http.port(), "http"}, {freePort(), "http"}};

    const auto before = openDescriptorCount();
    for (int i = 0; i < 100; ++i) {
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
        changed.notify_all();
    }
    bool waitForFirst(std::chrono::seconds limit) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, limit, [this] { return !answers.empty(); });
    }
    std::vector<std::string> snapshot() {
        std::lock_guard guard(lock);
        return answers;
    }
};

TEST(LocalServerProbeTest, StartProbeDeliversExactlyOnce) {
    ASSERT_TRUE(certificates().ok());
    TlsServer tls(AF_INET, Certificate::selfSigned);
    ASSERT_TRUE(tls.waitUntilReady());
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
        auto deliveries = std::make_shared<Deliveries>();
        probe::startProbe(c.port, timeout,
                          [deliveries](std::string answer) { deliveries->add(std::move(answer)); });
        ASSERT_TRUE(deliveries->waitForFirst(std::chrono::seconds(10)));
        // Past the deadline: the time-out and the cancelled connections must add nothing.
        std::this_thread::sleep_for(std::chrono::duration<double>(timeout + 0.5));
        EXPECT_EQ(deliveries->snapshot(), std::vector<std::string>{c.expected});
    }
}

TEST(LocalServerProbeTest, FinishProbeDeliversTheFirstAnswerAndCancelsTheConnections) {
    SilentServer server;
    probe::ProbeState state;
    const auto context = probe::makeAcceptAnyCertificateContext();
    socklen_t length = 0;
    const auto address = loopback(AF_INET, server.port(), length);
    state.connections.emplace_back(context.get(), address, length);
    ASSERT_EQ(state.connections[0].progress(), probe::TlsConnection::Progress::inProgress);

    std::vector<std::string> delivered;
    const auto deliver = [&delivered](std::string answer) { delivered.push_back(answer); };
    probe::finishProbe(state, "https", deliver);
    probe::finishProbe(state, "http", deliver);

    EXPECT_EQ(delivered, std::vector<std::string>{"https"});
    EXPECT_TRUE(state.finished);
    EXPECT_EQ(state.connections[0].pollDescriptor(), -1);
}

} // namespace
