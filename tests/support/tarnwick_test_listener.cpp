// A listening process for the tests and the benchmark's load.
//
//   tarnwick_test_listener [options] PORT...
//     Listens on each PORT (0 = ephemeral) on IPv4 and on IPv6 (::, v6-only), prints
//     "ports P..." and "pids PID..." (itself, then its workers) and waits until killed.
//     --any          IPv4 on 0.0.0.0 instead of 127.0.0.1
//     --loopback     IPv6 on ::1 instead of ::, so that no socket is reachable from outside
//     --ignore-term  ignore SIGTERM, as a server stuck in its shutdown does
//     --workers K    fork K workers that share the sockets (pre-forking server)
//     --files M      also hold M descriptors of /dev/null
//     --name NAME    set the kernel's command name (prctl PR_SET_NAME)
//     --until-eof    exit when standard input reaches its end (tests hold the pipe)
//     --exit-after MS  exit after MS milliseconds
//
//   tarnwick_test_listener --churn SEED
//     Reads "step" lines on standard input; for each does one random step (open, close,
//     dup, pass or replace a listening socket, fork, exit or rename a helper process) and, once
//     every process involved is done, prints "ok" and the pids of itself and its helpers.
//     Exits with its helpers at end of input.
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what) {
    std::perror(what);
    std::_Exit(2);
}

int listenOn(int family, bool any, int port) {
    int fd = socket(family, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    int result;
    if (family == AF_INET) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(any ? INADDR_ANY : INADDR_LOOPBACK);
        result = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    } else {
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof(one));
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(static_cast<uint16_t>(port));
        address.sin6_addr = any ? in6addr_any : in6addr_loopback;
        result = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    }
    if (result != 0 || listen(fd, 16) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int boundPort(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
}

// IPv4 and IPv6 on one port; an ephemeral port is retried until IPv6 gets the same one.
int listenOnBoth(int port, bool any, bool anyV6) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        int v4 = listenOn(AF_INET, any, port);
        if (v4 < 0) fail("listen IPv4");
        int chosen = boundPort(v4);
        int v6 = listenOn(AF_INET6, anyV6, chosen);
        if (v6 >= 0) return chosen;
        close(v4);
        if (port != 0) fail("listen IPv6");
    }
    fail("no port free on both families");
}

void raiseDescriptorLimit(rlim_t wanted) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur >= wanted) return;
    limit.rlim_cur = std::min(wanted, limit.rlim_max);
    if (limit.rlim_max < wanted) {
        limit.rlim_max = wanted;
        limit.rlim_cur = wanted;
    }
    setrlimit(RLIMIT_NOFILE, &limit);
}

void dieWithParent() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// --- churn -----------------------------------------------------------------------------

bool sendCommand(int channel, char command, int fd = -1) {
    iovec vector{&command, 1};
    msghdr message{};
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    if (fd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
    }
    ssize_t sent;
    do {
        sent = sendmsg(channel, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == 1;
}

// The next command on `channel` and the descriptor it carries (or -1); 0 at the end.
char receiveCommand(int channel, int& fd) {
    char command = 0;
    iovec vector{&command, 1};
    msghdr message{};
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    ssize_t got;
    do {
        got = recvmsg(channel, &message, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    fd = -1;
    if (got <= 0) return 0;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header))
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS)
            std::memcpy(&fd, CMSG_DATA(header), sizeof(int));
    return command;
}

int newListener(std::mt19937& random) {
    bool v6 = random() % 2 == 0;
    int fd = listenOn(v6 ? AF_INET6 : AF_INET, random() % 3 == 0, 0);
    if (fd < 0) fail("listen");
    return fd;
}

template <typename T> T takeRandom(std::vector<T>& items, std::mt19937& random) {
    size_t i = random() % items.size();
    T item = items[i];
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    return item;
}

void rename(std::mt19937& random) {
    static const char* names[] = {"churn-helper", "tarnwick-churn-renamed", "x",
                                  "worker-process-15"};
    prctl(PR_SET_NAME, names[random() % 4]);
}

// A helper: holds what it inherited and was given, acts on its parent's commands.
[[noreturn]] void helperLoop(int channel, std::vector<int> held, unsigned seed) {
    std::mt19937 random(seed);
    for (;;) {
        int fd = -1;
        char command = receiveCommand(channel, fd);
        switch (command) {
        case 0:
        case 'x':
            std::_Exit(0);
        case 'p': // passed in by the parent
            if (fd >= 0) held.push_back(fd);
            break;
        case 'c':
            if (!held.empty()) close(takeRandom(held, random));
            break;
        case 'l':
            held.push_back(newListener(random));
            break;
        case 'r':
            rename(random);
            break;
        case 'g': { // a new listener for the parent, kept or not
            int given = newListener(random);
            sendCommand(channel, 'f', given);
            if (random() % 2)
                close(given);
            else
                held.push_back(given);
            break;
        }
        }
        sendCommand(channel, 'k');
    }
}

struct Helper {
    pid_t pid;
    int channel;
};

int churn(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<int> own;
    std::vector<Helper> helpers;
    // Waits for the helper's "done" ('k'), keeping every descriptor it hands over before.
    // Stopping at an earlier message would end the step while the helper still acts.
    auto await = [](const Helper& helper, std::vector<int>& into) {
        for (;;) {
            int fd = -1;
            char reply = receiveCommand(helper.channel, fd);
            if (reply == 0) fail("helper vanished");
            if (fd >= 0) into.push_back(fd);
            if (reply == 'k') return;
        }
    };
    char buffer[64];
    while (std::fgets(buffer, sizeof(buffer), stdin)) {
        unsigned action = random() % 11;
        if (own.empty() && ((action >= 1 && action <= 4) || action == 10)) action = 0;
        if (helpers.empty() && action >= 5 && action <= 9) action = 3;
        switch (action) {
        case 0: // open
            own.push_back(newListener(random));
            break;
        case 1: // close
            close(takeRandom(own, random));
            break;
        case 2: { // a second descriptor for the same socket
            int copy =
                fcntl(own[random() % own.size()], F_DUPFD, 20 + static_cast<int>(random() % 40));
            if (copy >= 0) own.push_back(copy);
            break;
        }
        case 3: { // fork: the helper inherits every listener
            if (helpers.size() >= 6) {
                own.push_back(newListener(random));
                break;
            }
            int pair[2];
            if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
                fail("socketpair");
            unsigned helperSeed = static_cast<unsigned>(random());
            pid_t pid = fork();
            if (pid < 0) fail("fork");
            if (pid == 0) {
                dieWithParent();
                close(pair[0]);
                for (const Helper& other : helpers)
                    close(other.channel);
                sendCommand(pair[1], 'k'); // settled: the step is over only now
                helperLoop(pair[1], own, helperSeed);
            }
            close(pair[1]);
            helpers.push_back({pid, pair[0]});
            await(helpers.back(), own);
            break;
        }
        case 4: { // pass a listener to a helper by SCM_RIGHTS
            if (helpers.empty()) break;
            Helper& helper = helpers[random() % helpers.size()];
            size_t which = random() % own.size();
            sendCommand(helper.channel, 'p', own[which]);
            await(helper, own);
            if (random() % 2) {
                close(own[which]);
                own.erase(own.begin() + static_cast<std::ptrdiff_t>(which));
            }
            break;
        }
        case 10: { // another file takes a listener's descriptor number: the count stays
            int null = open("/dev/null", O_RDONLY);
            if (null < 0) fail("open /dev/null");
            dup2(null, takeRandom(own, random));
            close(null);
            break;
        }
        case 9: { // a helper exits
            size_t i = random() % helpers.size();
            sendCommand(helpers[i].channel, 'x');
            waitpid(helpers[i].pid, nullptr, 0);
            close(helpers[i].channel);
            helpers.erase(helpers.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
        default: { // a helper closes, opens, renames or hands over a listener
            static const char commands[] = {'c', 'l', 'r', 'g'};
            Helper& helper = helpers[random() % helpers.size()];
            sendCommand(helper.channel, commands[random() % 4]);
            await(helper, own);
            break;
        }
        }
        // The processes of this agent after the step: itself and its helpers.
        std::string done = "ok " + std::to_string(getpid());
        for (const Helper& helper : helpers)
            done += " " + std::to_string(helper.pid);
        std::printf("%s\n", done.c_str());
        std::fflush(stdout);
    }
    for (const Helper& helper : helpers) {
        kill(helper.pid, SIGKILL);
        waitpid(helper.pid, nullptr, 0);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    bool any = false;
    bool anyV6 = true;
    bool untilEof = false;
    int workers = 0;
    long files = 0;
    long exitAfter = -1;
    const char* name = nullptr;
    std::vector<int> ports;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        auto value = [&] {
            if (i + 1 >= argc) fail(argv[i]);
            return argv[++i];
        };
        if (argument == "--churn")
            return churn(static_cast<unsigned>(std::strtoul(value(), nullptr, 10)));
        if (argument == "--any")
            any = true;
        else if (argument == "--loopback")
            anyV6 = false;
        else if (argument == "--ignore-term")
            std::signal(SIGTERM, SIG_IGN);
        else if (argument == "--until-eof")
            untilEof = true;
        else if (argument == "--workers")
            workers = std::atoi(value());
        else if (argument == "--files")
            files = std::atol(value());
        else if (argument == "--name")
            name = value();
        else if (argument == "--exit-after")
            exitAfter = std::atol(value());
        else
            ports.push_back(std::atoi(argument.c_str()));
    }
    if (name) prctl(PR_SET_NAME, name);
    raiseDescriptorLimit(static_cast<rlim_t>(files + 64 + 4 * static_cast<long>(ports.size())));

    std::string portsLine = "ports";
    for (int port : ports)
        portsLine += " " + std::to_string(listenOnBoth(port, any, anyV6));
    for (long i = 0; i < files; ++i)
        if (open("/dev/null", O_RDONLY) < 0) fail("open /dev/null");

    std::string pidsLine = "pids " + std::to_string(getpid());
    std::vector<pid_t> children;
    for (int i = 0; i < workers; ++i) {
        pid_t pid = fork();
        if (pid < 0) fail("fork");
        if (pid == 0) {
            dieWithParent();
            for (;;)
                pause();
        }
        children.push_back(pid);
        pidsLine += " " + std::to_string(pid);
    }
    std::printf("%s\n%s\n", portsLine.c_str(), pidsLine.c_str());
    std::fflush(stdout);

    pollfd input{STDIN_FILENO, POLLIN, 0};
    int timeout = exitAfter >= 0 ? static_cast<int>(exitAfter) : -1;
    for (;;) {
        int ready = poll(untilEof ? &input : nullptr, untilEof ? 1 : 0, timeout);
        if (ready == 0) break; // time is up
        if (ready > 0) {
            char buffer[256];
            if (read(STDIN_FILENO, buffer, sizeof(buffer)) <= 0) break;
        }
    }
    for (pid_t child : children) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return 0;
}
