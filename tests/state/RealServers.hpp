/*
 * Starts helper programs with posix_spawn and blocks until they are usable, so a test can go on
 * once a constructor returns and ready() is true. Process owns one child; Listener and TlsServer
 * each hold one and then poll their ports through waitAccepting, which tries loopback connections
 * until they succeed. TlsServer picks its own port with freePort, while Listener takes its ports
 * from the caller. runToEnd stands apart: it waits for its program without a time limit and
 * returns what was printed.
 */
#pragma once

// Real processes on real ports for the state and command tests: a plain listener (python3,
// which counts as a development server), and openssl s_server speaking TLS. Each is killed
// and reaped when it goes out of scope.

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tarnwick::testing {

// A port nobody listens on right now.
inline uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    uint16_t port = 0;
    // Port 0 in the address makes the kernel choose a free port, and getsockname reads back which
    // one. If either call fails, the result is 0.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// A loopback connect completes as soon as the socket listens; the program behind it need not have
// called accept.
inline bool accepting(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// A child started directly, standard input and output on the null device.
class Process {
public:
    // `argv` must not be empty and its first entry must be a path, since posix_spawn does not
    // search PATH. The child gets this process's environment with the `extraEnv` entries, written
    // NAME=value, added at the end. A failed spawn leaves pid_ at -1, which wait and the
    // destructor treat as no child.
    explicit Process(const std::vector<std::string>& argv,
                     const std::vector<std::string>& extraEnv = {}) {
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        // These pointers refer into `env`, so they are gathered only after its last insertion; a
        // growing vector would move the strings.
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() {
        // Once status_ is set the child has been reaped and its pid may belong to another process,
        // so no signal is sent.
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            wait(10);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    // The wait status once the child has ended within `seconds`.
    std::optional<int> wait(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // A status collected earlier is returned at once, because waitpid reports a child's end
        // only once. A running child is checked at least once, even with `seconds` at 0.
        while (!status_ && pid_ > 0) {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_)
                status_ = status;
            else if (r < 0 && errno != EINTR)
                break;
            else if (std::chrono::steady_clock::now() > end)
                break;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// All ports share one deadline: three ports with the default get about 10 seconds together, not
// 30. An empty list is ready at once.
inline bool waitAccepting(const std::vector<uint16_t>& ports, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (const auto port : ports)
        while (!accepting(port)) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    return true;
}

// Runs a program to its end with standard output and error in one text.
struct Finished {
    // Raw wait status: exit code 3 reads as 768 here and needs WEXITSTATUS. It stays -1 when the
    // program could not be started.
    int status = -1;
    std::string output;
};

inline Finished runToEnd(const std::vector<std::string>& argv, const std::string& outputFile) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in the order added, so standard error copies the already redirected
    // standard output. Both then share one write position and do not overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    Finished result;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0)
        while (::waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
        }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(outputFile);
    result.output.assign(std::istreambuf_iterator<char>(in), {});
    return result;
}

// python3 listening on `ports` of 127.0.0.1; with `ignoreTerm` it survives SIGTERM.
class Listener {
public:
    // With `forkWorker` a second process shares the sockets, as forked server workers do; it
    // dies with the first.
    explicit Listener(std::vector<uint16_t> ports, bool ignoreTerm = false, bool forkWorker = false)
        : ports_(std::move(ports)), process_(arguments(ports_, ignoreTerm, forkWorker)) {
        ready_ = waitAccepting(ports_);
    }
    bool ready() const { return ready_; }
    pid_t pid() const { return process_.pid(); }
    Process& process() { return process_; }
    const std::vector<uint16_t>& ports() const { return ports_; }

private:
    // With -c, Python's sys.argv[0] is "-c", so the flags are argv[1] and argv[2] and the ports
    // start at argv[3]: ports 3000 and 3001 with `ignoreTerm` give -c, 1, 0, 3000, 3001. SIGTERM
    // is ignored before a port opens, so that holds by the time ready() is true. `held` keeps
    // Python from closing the sockets, and the fork comes after them so the worker inherits them.
    static std::vector<std::string> arguments(const std::vector<uint16_t>& ports, bool ignoreTerm,
                                              bool forkWorker) {
        std::vector<std::string> argv = {
            "/usr/bin/python3", "-c",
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
            ignoreTerm ? "1" : "0", forkWorker ? "1" : "0"};
        for (const auto port : ports)
            argv.push_back(std::to_string(port));
        return argv;
    }

    // Must stay declared before process_, whose initializer reads it.
    std::vector<uint16_t> ports_;
    Process process_;
    bool ready_ = false;
};

// openssl s_server on 127.0.0.1 with a throw-away self-signed certificate in `folder`.
class TlsServer {
public:
    explicit TlsServer(const std::string& folder) : port_(freePort()) {
        const std::string key = folder + "/key.pem", cert = folder + "/cert.pem";
        Process request({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                         "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", cert,
                         "-days", "2", "-subj", "/CN=localhost"});
        // The server needs both files, so the request must first end with exit code 0. Otherwise
        // the constructor returns with server_ empty and ready_ false.
        const auto made = request.wait(30);
        if (!made || !WIFEXITED(*made) || WEXITSTATUS(*made) != 0) return;
        server_.emplace(std::vector<std::string>{"/usr/bin/openssl", "s_server", "-quiet", "-www",
                                                 "-cert", cert, "-key", key, "-accept",
                                                 "127.0.0.1:" + std::to_string(port_)});
        ready_ = waitAccepting({port_});
    }
    bool ready() const { return ready_; }
    uint16_t port() const { return port_; }

private:
    uint16_t port_;
    std::optional<Process> server_;
    bool ready_ = false;
};

} // namespace tarnwick::testing
