// The command line as scripts use it, end to end: the built program against real listening
// processes, each test in namespaces of its own, where fixed ports are free.

#include "tests/support/PrivateNamespaces.hpp"
#include "tests/support/RunTarnwick.hpp"
#include "tests/support/TestListener.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tarnwick {
namespace {

using namespace testing;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the newline, and one at the very end starts no further line: "a\nb\n" gives
    // two entries, not three.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Gives JSON null when no row has the port, so callers test is_null() before they read fields.
// With several rows on one port the first is returned.
nlohmann::json rowOn(const nlohmann::json& rows, int64_t port) {
    for (const auto& row : rows)
        if (row["port"] == port) return row;
    return nullptr;
}

// One server on every address and one on loopback only.
TEST(ScriptingEndToEnd, ListNamesEachServersAddressesAndWhichAreExposed) {
    if (!runInPrivateNamespaces()) return;
    TestListener exposed = startListener({"--any", "3000"});
    TestListener local = startListener({"--loopback", "5173"});
    ASSERT_EQ(exposed.ports, (std::vector<int64_t>{3000}));
    ASSERT_EQ(local.ports, (std::vector<int64_t>{5173}));

    // The same expectations run against both ways of finding listeners, the default one and lsof.
    // They may differ just in how a wildcard address is spelled.
    for (const bool lsof : {false, true}) {
        std::vector<std::string> args{"list", "--all", "--json", "--interval", "0"};
        if (lsof) args.push_back("--lsof");
        const auto all = runTarnwick(args);
        ASSERT_EQ(all.exitCode(), 0) << all.err;
        const auto rows = nlohmann::json::parse(all.out);
        const auto wide = rowOn(rows, 3000), narrow = rowOn(rows, 5173);
        ASSERT_FALSE(wide.is_null()) << all.out;
        ASSERT_FALSE(narrow.is_null()) << all.out;
        const auto wideAddresses = lsof ? nlohmann::json::array({"*:3000"})
                                        : nlohmann::json::array({"0.0.0.0:3000", "[::]:3000"});
        EXPECT_EQ(wide["addresses"], wideAddresses);
        EXPECT_EQ(wide["exposed"], true);
        EXPECT_EQ(narrow["addresses"], nlohmann::json::array({"127.0.0.1:5173", "[::1]:5173"}));
        EXPECT_EQ(narrow["exposed"], false);

        // Added to the same arguments, so a port missing now was removed by the filter: the run
        // above has just shown both.
        args.push_back("--exposed");
        const auto onlyExposed = nlohmann::json::parse(runTarnwick(args).out);
        EXPECT_FALSE(rowOn(onlyExposed, 3000).is_null());
        EXPECT_TRUE(rowOn(onlyExposed, 5173).is_null());
    }

    // Naming ports lists whatever listens there, and only that.
    const auto named = runTarnwick({"list", "5173", "--interval", "0"});
    ASSERT_EQ(named.exitCode(), 0) << named.err;
    const auto lines = linesOf(named.out);
    ASSERT_EQ(lines.size(), 2U) << named.out;
    // Columns are split at white space, so the addresses must form one word. They are joined by a
    // comma without a space and leave out the port, which has its own column.
    std::istringstream header(lines[0]), row(lines[1]);
    std::string column, value;
    header >> column >> value;
    EXPECT_EQ(value, "ADDRESS");
    row >> column >> value;
    EXPECT_EQ(column, "5173");
    EXPECT_EQ(value, "127.0.0.1,::1");
    // The range includes its ends and the ports between them: 3000 is found within 2999-3001,
    // while the listener on 5173 stays out.
    const auto range = nlohmann::json::parse(runTarnwick({"list", "2999-3001", "--json"}).out);
    ASSERT_EQ(range.size(), 1U);
    EXPECT_EQ(range[0]["port"], 3000);

    // A range that runs backwards is a usage error with status 2, which scripts can tell from
    // status 1, used where a command finds nothing or times out.
    const auto bad = runTarnwick({"list", "5174-5173"});
    EXPECT_EQ(bad.exitCode(), 2);
    EXPECT_NE(bad.err.find("nor a range"), std::string::npos) << bad.err;
}

// Ports, a range and a pid at once, with a time-out, against a server that ignores SIGTERM.
TEST(ScriptingEndToEnd, KillTakesSeveralTargetsAndForcesWhatOutlivesTheTimeout) {
    if (!runInPrivateNamespaces()) return;
    // The order of starting matters: `stubborn` comes before `neighbour` and so gets the lower
    // pid, on which the order within the range's output line depends. 8011 lies one above the
    // range's upper end.
    TestListener plain = startListener({"3000"});
    TestListener stubborn = startListener({"--ignore-term", "8001"});
    TestListener neighbour = startListener({"8005"});
    TestListener byPid = startListener({"5173"});
    TestListener outside = startListener({"8011"});
    for (const auto* listener : {&plain, &stubborn, &neighbour, &byPid, &outside})
        ASSERT_EQ(listener->pids.size(), 1U);
    const auto pid = [](const TestListener& l) { return std::to_string(l.pids[0]); };
    const std::string name = " (tarnwick_test_listener) on port ";

    // Within 8000-8010 fall 8001 and 8005. The time-out of 1.5 s is reached by `stubborn` alone,
    // and having to force it still counts as success.
    const auto run =
        runTarnwick({"kill", "3000", "8000-8010", "pid:" + pid(byPid), "--timeout", "1.5"});
    EXPECT_EQ(run.exitCode(), 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    const auto lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 3U) << run.out;
    // Each target gets one line, in the order given and starting with the target as it was typed,
    // even where it covers several processes.
    EXPECT_EQ(lines[0], "3000: Sent SIGTERM to " + pid(plain) + name + "3000");
    // The range names both its processes, in pid order, and which one needed SIGKILL.
    EXPECT_EQ(lines[1], "8000-8010: Sent SIGTERM to " + pid(stubborn) + name +
                            "8001, and SIGKILL after 1.5 s as it still ran; Sent SIGTERM to " +
                            pid(neighbour) + name + "8005");
    EXPECT_EQ(lines[2], "pid:" + pid(byPid) + ": Sent SIGTERM to " + pid(byPid) + name + "5173");

    // Gives the signal that ended the listener, or 0 if it exited normally or still runs after 10
    // s. As no signal has the number 0, either case fails the comparisons below.
    const auto endedBy = [](TestListener& l) {
        const auto status = l.process->wait(10);
        return status && WIFSIGNALED(*status) ? WTERMSIG(*status) : 0;
    };
    EXPECT_EQ(endedBy(plain), SIGTERM);
    EXPECT_EQ(endedBy(stubborn), SIGKILL);
    EXPECT_EQ(endedBy(neighbour), SIGTERM);
    EXPECT_EQ(endedBy(byPid), SIGTERM);
    EXPECT_TRUE(outside.process->isRunning()) << "8011 lies outside the range";

    // One target that finds nothing fails the whole command, and says which.
    const auto partly = runTarnwick({"kill", "8011", "3000"});
    EXPECT_EQ(partly.exitCode(), 1);
    // What was done goes to standard output and what failed to standard error, so a script can
    // read them apart. Port 3000 is free by now, as `plain` was ended above.
    EXPECT_EQ(partly.out, "8011: Sent SIGTERM to " + pid(outside) + name + "8011\n");
    EXPECT_EQ(partly.err, "3000: No process is listening on port 3000.\n");
    EXPECT_EQ(endedBy(outside), SIGTERM);
    const auto none = runTarnwick({"kill", "9000-9100"});
    EXPECT_EQ(none.exitCode(), 1);
    EXPECT_EQ(none.err, "No process is listening on ports 9000-9100.\n");
}

TEST(ScriptingEndToEnd, WaitReturnsWhenAPortIsListenedOnOrFreed) {
    if (!runInPrivateNamespaces()) return;
    // Running out of time gives status 1 and a message with the port's state, and the time is
    // printed as it was given.
    const auto early = runTarnwick({"wait", "4000", "--timeout", "0.2"});
    EXPECT_EQ(early.exitCode(), 1);
    EXPECT_EQ(early.err, "tarnwick wait: port 4000 is still free after 0.2 s\n");

    // The program's own limit of 60 s is longer than the 30 s allowed below, so an end within
    // those 30 s comes from the port and not from the time-out.
    TestProcess listening({kTarnwick, "wait", "4000", "--timeout", "60"});
    // It must still be waiting while nothing listens: started and not ended at once.
    EXPECT_FALSE(listening.wait(0.3).has_value());
    TestListener server = startListener({"4000"});
    ASSERT_EQ(server.ports, (std::vector<int64_t>{4000}));
    const auto came = listening.wait(30);
    ASSERT_TRUE(came.has_value());
    EXPECT_TRUE(WIFEXITED(*came) && WEXITSTATUS(*came) == 0);

    // The server still listens here, so waiting for the port to become free has to run out of
    // time. The next command then also shows that ":4000" is accepted for 4000.
    EXPECT_EQ(runTarnwick({"wait", "4000", "--free", "--timeout", "0.2"}).exitCode(), 1);
    TestProcess freeing({kTarnwick, "wait", ":4000", "--free", "--timeout", "60"});
    EXPECT_FALSE(freeing.wait(0.3).has_value());
    server.process->stop(); // ends with its input
    const auto went = freeing.wait(30);
    ASSERT_TRUE(went.has_value());
    EXPECT_TRUE(WIFEXITED(*went) && WEXITSTATUS(*went) == 0);

    // A missing port and a time-out that is no number are usage errors, with status 2 where an
    // expired wait gives 1.
    EXPECT_EQ(runTarnwick({"wait"}).exitCode(), 2);
    EXPECT_EQ(runTarnwick({"wait", "4000", "--timeout", "soon"}).exitCode(), 2);
}

// The bash completion offers the live ports and pids, through the program on PATH.
TEST(ScriptingEndToEnd, BashCompletesTheListeningPortsAndPids) {
    if (!runInPrivateNamespaces()) return;
    TestListener server = startListener({"3000", "3001"});
    ASSERT_EQ(server.pids.size(), 1U);
    const std::string script = TARNWICK_BINARY_DIR "/share/bash-completion/completions/tarnwick";
    // Sets the variables bash sets when Tab is pressed at the end of `line`, calls the completion
    // function and prints one candidate per line. A line ending in a space gets an empty last
    // word, as the cursor is then on a new one. `line` stands in single quotes in the script, so
    // it must contain none.
    auto complete = [&](const std::string& line, const std::string& words) {
        const std::string program = "source '" + script + "'; COMP_LINE='" + line +
                                    "'; COMP_POINT=${#COMP_LINE}; COMP_WORDS=(" + words +
                                    "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                                    "[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('') && "
                                    "COMP_CWORD=$((COMP_CWORD + 1)); _tarnwick; "
                                    "printf '%s\\n' \"${COMPREPLY[@]}\"";
        // The built program's folder comes first on PATH, so that an installed tarnwick is not the
        // one the completion asks.
        return runToEnd({"/bin/bash", "-c", program},
                        {.environment = {"PATH=" TARNWICK_BINARY_DIR "/app:/usr/bin:/bin"}})
            .out;
    };
    EXPECT_EQ(complete("tarnwick kill 300", "tarnwick kill 300"), "3000\n3001\n");
    // Bash breaks words at a colon, so "pid:" arrives as the two words "pid" and ":". Just the
    // part after the colon is replaced, hence a candidate without "pid:". The process has two
    // ports but is offered once.
    EXPECT_EQ(complete("tarnwick kill pid:", "tarnwick kill pid :"),
              std::to_string(server.pids[0]) + "\n");
    EXPECT_EQ(complete("tarnwick wait --f", "tarnwick wait --f"), "--free\n");
    EXPECT_EQ(complete("tarnwick w", "tarnwick w"), "wait\n");
}

} // namespace
} // namespace tarnwick
