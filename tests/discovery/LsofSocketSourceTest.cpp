/*
 * Checks the reading of listening sockets and working directories through lsof at three levels:
 * parsers on fixed text, the runner on small shell scripts, and whole scans against a socket of
 * this process and a real child. lsof's field output puts one value on a line behind a one-letter
 * tag: p for the pid, c for the command, n for the name. Process lines hold for the names after
 * them, so many parser cases are about what is carried over or dropped. The real scans need lsof
 * on the machine.
 */
#include "discovery/LsofSocketSource.hpp"

#include "tests/support/TempDir.hpp"
#include "tests/support/TestProcess.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

using namespace tarnwick;
using tarnwick::testing::TempDir;
using tarnwick::testing::TestProcess;

namespace {

struct ParseCase {
    const char* what;
    std::string output;
    std::vector<ListeningPort> expected;
};

// A pid must fit into 32 bits: 2147483648 is one too many and its names are dropped, while
// -2147483648 just fits. A bad or empty process line leaves no current process, but the last
// command survives it: after pabc, process 3 is still called a.
TEST(LsofSocketSource, ParsesFieldOutput) {
    const std::vector<ParseCase> cases = {
        {"IPv4 and IPv6 wildcard on one port give one record",
         "p123\ncnode\nf12\nn*:3000\nf13\nn[::]:3000\n",
         {{123, "node", 3000, {"*:3000", "[::]:3000"}}}},
        {"the same address twice is listed once",
         "p1\ncx\nn*:80\nn*:80\n",
         {{1, "x", 80, {"*:80"}}}},
        {"two ports of one process, in order",
         "p123\ncnode\nf1\nn*:3000\nf2\nn127.0.0.1:3001\n",
         {{123, "node", 3000, {"*:3000"}}, {123, "node", 3001, {"127.0.0.1:3001"}}}},
        {"name before any process line",
         "n*:80\np7\ncnginx\nn*:8080\n",
         {{7, "nginx", 8080, {"*:8080"}}}},
        {"bad process line skips names until the next good one",
         "p1\nca\nn*:1\npabc\nn*:2\np3\nn*:3\n",
         {{1, "a", 1, {"*:1"}}, {3, "a", 3, {"*:3"}}}},
        {"empty process line makes the process absent", "p5\ncx\np\nn*:9\n", {}},
        {"process without command keeps the previous command",
         "p10\ncruby\nn*:4000\np11\nn*:4001\n",
         {{10, "ruby", 4000, {"*:4000"}}, {11, "ruby", 4001, {"*:4001"}}}},
        {"signed and out-of-range pids",
         "p+12\ncs\nn*:1\np2147483648\nn*:2\np-2147483648\nn*:3\n",
         {{12, "s", 1, {"*:1"}}, {INT32_MIN, "s", 3, {"*:3"}}}},
        {"*:* and no colon give nothing", "p1\ncx\nn*:*\nnlocalhost\nn:\n", {}},
        {"port that overflows 64 bits",
         "p1\ncx\nn*:99999999999999999999\nn*:9223372036854775807\n",
         {{1, "x", INT64_MAX, {"*:9223372036854775807"}}}},
        {"digits stop at the first non-numeric character",
         "p1\ncx\nn*:80->1.2.3.4:5\nn*:81x\n",
         {{1, "x", 5, {"[*:80->1.2.3.4]:5"}}, {1, "x", 81, {"*:81"}}}},
        {"non-ASCII numeric characters give nothing",
         "p1\ncx\nn*:8\xD9\xA0\nn*:\xEF\xBC\x91\nn*:8\xC2\xB2\n",
         {}},
        {"same pid and port twice keeps the first command",
         "p4\ncfirst\nn*:5\ncsecond\nn*:5\n",
         {{4, "first", 5, {"*:5"}}}},
        {"unknown tags, blank lines and no final newline",
         "\n\nfcwd\nt IPv4\np8\n\ncpy (worker)\nn[::1]:5173",
         {{8, "py (worker)", 5173, {"[::1]:5173"}}}},
        {"truncated in the middle of a line", "p9\ncgo\nn*:80\np1", {{9, "go", 80, {"*:80"}}}},
        {"command line with an empty value", "p9\nc\nn*:80\n", {{9, "", 80, {"*:80"}}}},
        {"empty output", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseLsofOutput(c.output), c.expected) << c.what;
}

TEST(LsofSocketSource, ExtractsPort) {
    // Digits must follow the last colon directly: a:1:2 gives 2, a minus sign gives nothing.
    // 9223372036854775808 is one more than INT64_MAX and gives no port instead of a wrapped
    // number. Zero counts as a port here.
    const std::vector<std::pair<std::string, std::optional<int64_t>>> cases = {
        {"*:3000", 3000},
        {"127.0.0.1:8080", 8080},
        {"[::1]:5173", 5173},
        {"*:*", std::nullopt},
        {"noport", std::nullopt},
        {"*:", std::nullopt},
        {"*:0", 0},
        {"*:007", 7},
        {"*:-1", std::nullopt},
        {"a:1:2", 2},
        {"*:9223372036854775808", std::nullopt},
    };
    for (const auto& [name, port] : cases)
        EXPECT_EQ(extractPort(name), port) << name;
}

TEST(LsofSocketSource, ParsesWorkingDirectoryOutput) {
    // The first name line with text wins and is taken whole, spaces and parentheses included. An
    // empty one is passed over, and no process line is needed before it.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"p42\nfcwd\nn/home/dev/app\n", "/home/dev/app"},
        {"p42\nfcwd\nn\n", std::nullopt},
        {"p42\nn\nn/second\n", "/second"},
        {"n/with spaces/and (parens)\nn/later\n", "/with spaces/and (parens)"},
        {"", std::nullopt},
    };
    for (const auto& [output, directory] : cases)
        EXPECT_EQ(parseLsofWorkingDirectory(output), directory) << output;
}

TEST(LsofSocketSource, RunsOnlyProgramsThatStartAndPrintUtf8) {
    TempDir dir;
    // Writes a shell script and makes it executable; without the chmod it could not be started, as
    // the plain file at the end shows.
    auto script = [&](const std::string& name, const std::string& body) {
        const auto path = dir.write(name, "#!/bin/sh\n" + body);
        chmod(path.c_str(), 0755);
        return path;
    };
    EXPECT_EQ(runLsofProgram(script("ok", "printf 'p1\\ncnode\\nn*:3000\\n'"), {}),
              "p1\ncnode\nn*:3000\n");
    // The exit code does not decide: lsof also exits with 1 when part of what was asked for is not
    // found, and what it printed still counts. nullopt is left for a program that cannot start and
    // for output that is not UTF-8.
    EXPECT_EQ(runLsofProgram(script("failing", "printf 'p2\\n'; exit 1"), {}), "p2\n");
    EXPECT_EQ(runLsofProgram(script("silent", "exit 1"), {}), "");
    // Three arguments give three bars, so the one with a space stays whole and the empty one is
    // passed on.
    EXPECT_EQ(runLsofProgram(script("args", "printf '%s|' \"$@\""), {"-p", "a b", ""}), "-p|a b||");
    EXPECT_EQ(runLsofProgram(script("invalid", "printf 'p1\\ncn\\377de\\nn*:3000\\n'"), {}),
              std::nullopt);
    EXPECT_EQ(runLsofProgram(script("stderr", "echo noise >&2; printf ok"), {}), "ok");
    EXPECT_EQ(runLsofProgram((dir.path() / "missing").string(), {}), std::nullopt);
    const auto notExecutable = dir.write("plain", "#!/bin/sh\necho hi\n");
    EXPECT_EQ(runLsofProgram(notExecutable, {}), std::nullopt);
}

// A socket of this very process, listening on a free port of the loopback address.
class Listener {
public:
    // With port 0 the kernel picks a free port, which getsockname() reads back below. Failure is
    // not thrown but shown by ok(), so that a test can go on without IPv6.
    Listener(int family, int64_t port = 0) {
        fd_ = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return;
        // Large enough and suitably aligned for either family; `length` tells bind() how much of
        // it is in use.
        sockaddr_storage address{};
        socklen_t length = 0;
        if (family == AF_INET) {
            auto* in = reinterpret_cast<sockaddr_in*>(&address);
            in->sin_family = AF_INET;
            in->sin_port = htons(static_cast<uint16_t>(port));
            in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof *in;
        } else {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
            in6->sin6_family = AF_INET6;
            in6->sin6_port = htons(static_cast<uint16_t>(port));
            in6->sin6_addr = in6addr_loopback;
            length = sizeof *in6;
        }
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd_, 4) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            // The descriptor is closed here and set to -1, so the destructor does not close the
            // same number a second time.
            close(fd_);
            fd_ = -1;
            return;
        }
        port_ = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                                        : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    }
    ~Listener() {
        if (fd_ >= 0) close(fd_);
    }
    // The object owns its descriptor. A copy would close it again, when the number may already
    // belong to another file.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    bool ok() const { return fd_ >= 0; }
    int64_t port() const { return port_; }

private:
    int fd_ = -1;
    int64_t port_ = 0;
};

// Two sockets, one for each family, share a port number in one process and must come out as a
// single record.
TEST(LsofSocketSource, FindsRealListenerOnceAcrossIpv4AndIpv6) {
    Listener v4(AF_INET);
    ASSERT_TRUE(v4.ok());
    Listener v6(AF_INET6, v4.port()); // may fail where IPv6 is off; the IPv4 socket still counts
    const auto ports = scanListeningSockets();
    int found = 0;
    for (const auto& p : ports) {
        // The scan covers the whole machine, so the listeners of other processes are passed over.
        if (p.pid != getpid() || p.port != v4.port()) continue;
        ++found;
        // lsof on Linux prints the kernel's 15-byte name even with +c0.
        EXPECT_EQ(std::string("LsofSocketSourceTest").rfind(p.command, 0), 0u) << p.command;
        // An empty command is a prefix of any name and would pass the check above.
        EXPECT_FALSE(p.command.empty());
    }
    EXPECT_EQ(found, 1);
}

TEST(LsofSocketSource, FindsWorkingDirectoryOfRealChild) {
    TempDir dir;
    // Spaces and parentheses in the name show that the path comes through lsof's output whole.
    const auto folder = dir.path() / "app dir (x)";
    std::filesystem::create_directory(folder);
    TestProcess child({"/bin/sleep", "30"}, {.directory = folder.string(), .newSession = true});
    ASSERT_GT(child.pid(), 0);
    EXPECT_EQ(lsofWorkingDirectory(child.pid()), folder.string());
    // Kept before the stop, so that the same number can be asked about once the process is gone.
    const pid_t pid = child.pid();
    child.stop();
    EXPECT_EQ(lsofWorkingDirectory(pid), std::nullopt);
}

} // namespace
