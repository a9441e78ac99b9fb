// `tarnwick list` end to end: the built program against real listening processes.

#include "tests/support/TempDir.hpp"
#include "tests/support/TestListener.hpp"
#include "tests/support/TestServers.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace tarnwick {
namespace {

using testing::Finished;
using testing::Listener;
using testing::ProcessOptions;
using testing::TempDir;
using testing::TestProcess;

const std::string kTarnwick = TARNWICK_BINARY_DIR "/app/tarnwick";

// Runs the program, through `prefix` when given, with its output and error apart.
Finished runTarnwick(const std::vector<std::string>& args,
                     const std::vector<std::string>& prefix = {}) {
    // The prefix comes before the program, so a wrapper such as `setpriv` or `env` starts it with
    // another user or environment.
    std::vector<std::string> argv = prefix;
    argv.push_back(kTarnwick);
    argv.insert(argv.end(), args.begin(), args.end());
    return testing::runToEnd(argv);
}

// A python3 server on a free loopback port, working in `directory`, in a session of its own.
Listener startServer(const std::string& directory, const std::vector<std::string>& prefix = {}) {
    // A new session has no controlling terminal, so the rows look the same whether the tests run
    // from a terminal or not.
    return Listener({testing::freePort()},
                    {.directory = directory, .prefix = prefix, .newSession = true});
}

// Looks for pid and port together, since one process can have a row for each of its ports. Without
// a match the result is JSON null, which callers must rule out before they read its fields.
nlohmann::json rowFor(const nlohmann::json& rows, int pid, int port) {
    for (const auto& row : rows)
        if (row["pid"] == pid && row["port"] == port) return row;
    return nullptr;
}

// `field` counts from 1 as the kernel's manual does and must be above 3, as field 3 is a letter
// that `stoull` throws on. The name in field 2 may hold spaces and parentheses, so counting starts
// behind the last ')'. In "42 (a b) S 1" that is index 7, two further on is "S", field 3, and one
// more read gives field 4, "1".
uint64_t procField(int pid, int field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string value;
    for (int i = 3; i <= field; ++i)
        rest >> value;
    return std::stoull(value);
}

TEST(ListCommand, FindsARealServerWithItsProjectAndFigures) {
    TempDir project;
    project.write("package.json", R"({"name": "@acme/storefront", "version": "1.0.0"})");
    // A second marker file in the same folder: the name must come from `package.json`, with the
    // scope "@acme/" dropped.
    project.write("Cargo.toml", "name = \"ignored\"\n");
    auto server = startServer(project.str());
    ASSERT_TRUE(server.ready());

    // Both ways of finding sockets have to give the same row for the same server.
    for (const bool lsof : {false, true}) {
        std::vector<std::string> args{"list", "--json", "--interval", "0.3"};
        if (lsof) args.push_back("--lsof");
        const auto run = runTarnwick(args);
        ASSERT_EQ(run.exitCode(), 0) << run.err;
        EXPECT_EQ(run.err, "");
        const auto rows = nlohmann::json::parse(run.out);
        const auto row = rowFor(rows, server.pid(), server.ports()[0]);
        ASSERT_FALSE(row.is_null()) << (lsof ? "lsof: " : "native: ") << run.out;
        EXPECT_EQ(row["command"], "python3");
        EXPECT_EQ(row["cwd"], project.str());
        EXPECT_EQ(row["displayName"], "storefront");
        EXPECT_EQ(row["isDevelopmentProcess"], true);
        EXPECT_EQ(row["terminal"]["kind"], "Unknown")
            << "started in a session of its own, without a terminal";
        EXPECT_TRUE(row["terminal"]["tty"].is_null());

        // Figures agree with the kernel's own.
        const long page = sysconf(_SC_PAGESIZE);
        // The first two numbers in `statm` are the total and the resident size in pages, hence the
        // factor `page`. The server is measured at another moment than by the program, so half to
        // double is accepted: 2500 pages of 4096 bytes are 10240000 bytes, and anything between
        // 5120000 and 20480000 passes.
        std::ifstream statm("/proc/" + std::to_string(server.pid()) + "/statm");
        uint64_t size = 0, resident = 0;
        statm >> size >> resident;
        const double memory = row["memoryBytes"].get<double>();
        EXPECT_GT(memory, 0.5 * static_cast<double>(resident * page));
        EXPECT_LT(memory, 2.0 * static_cast<double>(resident * page));
        EXPECT_GE(row["cpuPercent"].get<double>(), 0);
        // One process can keep several cores busy, so the ceiling is 100 for each hardware thread:
        // 800 on a machine with 8.
        EXPECT_LT(row["cpuPercent"].get<double>(), 100.0 * std::thread::hardware_concurrency());
        EXPECT_GE(row["energyImpact"].get<double>(), row["cpuPercent"].get<double>());

        std::ifstream procStat("/proc/stat");
        std::string key;
        uint64_t bootTime = 0;
        // Reads word by word until the key `btime`, whose value is the boot time in seconds since
        // the epoch.
        while (procStat >> key)
            if (key == "btime") {
                procStat >> bootTime;
                break;
            }
        // Field 22 is the start time in clock ticks since boot. The division drops the fraction:
        // 12345 ticks at 100 per second are 123 s, so a boot time of 1700000000 gives 1700000123.
        // The program has to round the same way, as the text is compared to the second.
        const auto started =
            static_cast<time_t>(bootTime + procField(server.pid(), 22) / sysconf(_SC_CLK_TCK));
        std::tm utc{};
        gmtime_r(&started, &utc);
        char expected[32];
        std::strftime(expected, sizeof expected, "%Y-%m-%dT%H:%M:%SZ", &utc);
        EXPECT_EQ(row["startDate"], expected);
    }
}

TEST(ListCommand, TableShowsTheRowsAndOptionsAloneMeanList) {
    TempDir project;
    project.write("go.mod", "module example.com/acme/billing\n");
    auto server = startServer(project.str());
    ASSERT_TRUE(server.ready());
    // The second form leaves out `list`, and both must print the same kind of table.
    for (const auto& args : {std::vector<std::string>{"list", "--interval", "0"},
                             std::vector<std::string>{"--interval", "0"}}) {
        const auto run = runTarnwick(args);
        ASSERT_EQ(run.exitCode(), 0) << run.err;
        // Splitting at blanks works because no column title contains one.
        std::istringstream header(run.out.substr(0, run.out.find('\n')));
        const std::vector<std::string> columns{std::istream_iterator<std::string>(header), {}};
        EXPECT_EQ(columns, (std::vector<std::string>{"PORT", "ADDRESS", "PID", "NAME", "CPU", "MEM",
                                                     "UPTIME", "TERMINAL", "DIRECTORY", "COMMAND"}))
            << run.out;
        std::string line;
        bool found = false;
        // The pid is matched together with the name beside it, so a number elsewhere in the table
        // cannot pass for it. "billing" is the last part of the module path in `go.mod`.
        for (std::istringstream lines(run.out); std::getline(lines, line);)
            if (line.find(" " + std::to_string(server.pid()) + "  billing ") != std::string::npos &&
                line.find(project.str()) != std::string::npos)
                found = true;
        EXPECT_TRUE(found) << run.out;
    }
}

TEST(ListCommand, BadUsageGivesAClearMessageAndStatusTwo) {
    // The last case hides a right-to-left override in front of a valid digit: the value must be
    // refused, not read as 1, and the message must show the replacement character.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"list", "--bogus"}, "unknown option '--bogus'"},
        {{"list", "--interval"}, "--interval needs"},
        {{"list", "--interval", "abc"}, "not 'abc'"},
        {{"list", "--interval=-1"}, "not '-1'"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        // An argument is echoed with its controls made harmless.
        {{"\x1b[2Jfrob"}, "unknown command '\uFFFD[2Jfrob'"},
        {{"list", "--\x1b]0;x\x07"}, "unknown option '--\uFFFD]0;x\uFFFD'"},
        {{"list", "--interval", "\u202e1"}, "not '\uFFFD1'"},
    };
    for (const auto& [args, message] : cases) {
        const auto run = runTarnwick(args);
        EXPECT_EQ(run.exitCode(), 2) << args.back();
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find_first_of("\x1b\x07"), std::string::npos) << run.err;
        // Standard output stays empty on bad usage, so a consumer reading JSON from a pipe never
        // receives an error text.
        EXPECT_EQ(run.out, "");
    }
    for (const auto& args :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"list", "--help"}}) {
        const auto run = runTarnwick(args);
        EXPECT_EQ(run.exitCode(), 0);
        EXPECT_NE(run.out.find("Usage: tarnwick"), std::string::npos);
    }
    const auto version = runTarnwick({"--version"});
    EXPECT_EQ(version.exitCode(), 0);
    EXPECT_EQ(version.out.rfind("tarnwick ", 0), 0u);
}

TEST(ListCommand, JsonStaysValidUtf8WhateverBytesAPathHolds) {
    TempDir parent;
    // The bytes 0xff and 0xfe occur in no valid UTF-8, and Linux allows them and the line break in
    // a folder name.
    const std::string project = parent.str() + "/caf\xff\xfe\ndir";
    ASSERT_EQ(mkdir(project.c_str(), 0755), 0);
    std::ofstream(project + "/package.json") << R"({"name": "odd"})";
    auto server = startServer(project);
    ASSERT_TRUE(server.ready());
    const auto run = runTarnwick({"list", "--json", "--interval", "0"});
    ASSERT_EQ(run.exitCode(), 0);
    nlohmann::json rows;
    // The parser throws on invalid UTF-8, so parsing alone already proves the encoding.
    ASSERT_NO_THROW(rows = nlohmann::json::parse(run.out)) << "output must be valid JSON and UTF-8";
    const auto row = rowFor(rows, server.pid(), server.ports()[0]);
    ASSERT_FALSE(row.is_null());
    // Each bad byte becomes one U+FFFD, while the line break stays because JSON can escape it. In
    // the table below it is replaced as well, which makes three in a row.
    EXPECT_EQ(row["cwd"], parent.str() + "/caf\uFFFD\uFFFD\ndir");
    EXPECT_EQ(row["displayName"], "odd") << "the marker file is read from the folder's own bytes";
    // The table replaces the line break, so every row stays one line.
    const auto table = runTarnwick({"list", "--interval", "0"});
    EXPECT_NE(table.out.find("caf\uFFFD\uFFFD\uFFFDdir"), std::string::npos) << table.out;
}

TEST(ListCommand, NamesCannotActOnTheScreen) {
    TempDir project;
    // A cloned project's name may hold anything: C0 and C1 controls, line breaks, tabs, and
    // a right-to-left override that would show the rest of the line reversed.
    project.write("package.json", R"({"name": "\u001b]0;owned\u0007evil\u009b2J\u202etxt\tx\ny"})");
    // One U+FFFD for each harmful character, six in all: escape, bell, U+009B, the override, tab
    // and line break. The printable rest, such as "]0;owned", stays, since it does nothing without
    // the control before it.
    const std::string shownName = "\uFFFD]0;owned\uFFFDevil\uFFFD2J\uFFFDtxt\uFFFDx\uFFFDy";
    // So may a process's own name.
    ProcessOptions options = testing::piped();
    options.directory = project.str();
    options.newSession = true;
    // The name takes 11 bytes, which fits the 15 that Linux keeps of a process name, so its end is
    // not cut off.
    TestProcess server(
        {testing::listenerPath(), "--until-eof", "--name", "srv\x1b[2J\t\u202e", "0"}, options);
    // The listener is given port 0, so the port it really got has to be read from its first line.
    // The second line is awaited too before the program is run.
    const auto ports = server.readLine();
    ASSERT_TRUE(ports && server.readLine()) << "the listener did not start";
    const auto port = std::to_string(testing::numbersAfter(*ports, "ports").at(0));
    const std::string shownCommand = "srv\uFFFD[2J\uFFFD\uFFFD";

    const auto json = runTarnwick({"list", "--all", "--json", "--interval", "0"});
    ASSERT_EQ(json.exitCode(), 0) << json.err;
    const auto row = rowFor(nlohmann::json::parse(json.out), server.pid(), std::stoi(port));
    ASSERT_FALSE(row.is_null()) << json.out;
    // A consumer shows the decoded values: those must be as clean as the table.
    EXPECT_EQ(row["displayName"], shownName);
    EXPECT_EQ(row["command"], shownCommand);
    EXPECT_EQ(row["cwd"], project.str()) << "a path is data, kept exact";

    const auto table = runTarnwick({"list", "--all", "--interval", "0"});
    // `/bin/true` takes the terminal's place and the display does not exist, so `focus` can
    // succeed without opening or raising a window.
    const auto focus = runTarnwick(
        {"focus", port}, {"/usr/bin/env", "TERMINAL=/bin/true", "DISPLAY=:tarnwick-none"});
    ASSERT_EQ(focus.exitCode(), 0) << focus.err;
    EXPECT_NE(focus.out.find(shownName + " (pid "), std::string::npos) << focus.out;
    for (const auto* output : {&table.out, &focus.out}) {
        EXPECT_EQ(output->find_first_of("\x1b\x07\t"), std::string::npos) << *output;
        // U+009B is searched for as its two UTF-8 bytes, because 0x9b alone may be part of a
        // harmless character.
        EXPECT_EQ(output->find("\xc2\x9b"), std::string::npos) << *output;
        EXPECT_EQ(output->find("\u202e"), std::string::npos) << *output;
    }
    std::string line;
    bool found = false;
    // A line break left in the name would split the row, and no single line would then hold the
    // name and end with the command.
    for (std::istringstream lines(table.out); std::getline(lines, line);)
        if (line.find(shownName) != std::string::npos && line.ends_with(shownCommand)) found = true;
    EXPECT_TRUE(found) << "name and command on the row's one line:\n" << table.out;
}

TEST(ListCommand, AnUnprivilegedUserSeesOnlyTheirOwnProcesses) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to start processes as another user";
    TempDir project;
    // Opens the folder to uid 65534, which has to work in it as the server's directory.
    chmod(project.str().c_str(), 0777);
    const std::vector<std::string> nobody{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                          "--clear-groups"};
    auto theirs = startServer(project.str(), nobody);
    auto mine = startServer(project.str());
    ASSERT_TRUE(theirs.ready() && mine.ready());
    // Run as the unprivileged user, both sources must list that user's server and nothing of
    // root's, such as `mine`, which is listening at the same time.
    for (const bool lsof : {false, true}) {
        std::vector<std::string> args{"list", "--all", "--json", "--interval", "0"};
        if (lsof) args.push_back("--lsof");
        const auto run = runTarnwick(args, nobody);
        ASSERT_EQ(run.exitCode(), 0) << run.err;
        EXPECT_EQ(run.err, "");
        const auto rows = nlohmann::json::parse(run.out);
        EXPECT_FALSE(rowFor(rows, theirs.pid(), theirs.ports()[0]).is_null()) << run.out;
        for (const auto& row : rows) {
            struct stat st {};
            // The owner of `/proc/PID` is the user the process runs as. The lookup fails if a
            // listed process has ended in the meantime, which stops the test instead of comparing
            // an empty `st`.
            ASSERT_EQ(stat(("/proc/" + std::to_string(row["pid"].get<int>())).c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, 65534u) << row.dump();
        }
    }
}

} // namespace
} // namespace tarnwick
