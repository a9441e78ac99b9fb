// `tarnwick focus` end to end: the built program, a real server and a $TERMINAL of the test's
// own that records where it was started.

#include "base/ProgramRunner.hpp"
#include "tests/app/FakeCommandLine.hpp"
#include "tests/support/Eventually.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestProcess.hpp"
#include "tests/support/TestServers.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tarnwick {
namespace {

using namespace testing;

// A display for the commands that start a $TERMINAL of the test's own, which needs none.
const std::string kSomeDisplay = "DISPLAY=:tarnwick-test";
// The variables are set to empty values, which the program treats as no display: its message then
// calls them unset.
const std::vector<std::string> kNoDisplay = {"DISPLAY=", "WAYLAND_DISPLAY="};

// Starts the built program as a separate process, unlike the cases further down that call
// cli::runFocus inside the test over a fake machine.
Finished focus(const std::vector<std::string>& args, std::vector<std::string> environment = {}) {
    std::vector<std::string> argv{TARNWICK_BINARY_DIR "/app/tarnwick", "focus"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runToEnd(argv, {.environment = std::move(environment)});
}

// Bad usage ends with status 2, a well-formed port without a listener with 1. 70000 is a number
// but lies above 65535, the highest port.
TEST(FocusCommand, BadUsageAndNoRow) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> usage{
        {{}, "expected one port number"},
        {{"3000", "3001"}, "expected one port number"},
        {{"abc"}, "'abc' is not a port number"},
        {{"70000"}, "'70000' is not a port number"},
    };
    for (const auto& [args, message] : usage) {
        const auto run = focus(args);
        EXPECT_EQ(run.exitCode(), 2) << message;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
    // The port was free when it was picked, so the request is valid but finds no process.
    const auto port = std::to_string(freePort());
    const auto none = focus({port});
    EXPECT_EQ(none.exitCode(), 1);
    EXPECT_EQ(none.err, "No process is listening on port " + port + ".\n");
}

TEST(FocusCommand, AServerWithoutTerminalOpensANewTerminalInItsDirectory) {
    if (program::findOnPath("xdg-terminal-exec"))
        GTEST_SKIP() << "xdg-terminal-exec would take precedence";
    TempDir folder;
    // Quotes, a variable, a command substitution and a semicolon: if the path went through a shell
    // unquoted, it would be changed or split, and the recorded directory would differ.
    const std::string project = folder.str() + "/it's a \"dir\" $HOME `id`; true";
    ASSERT_EQ(mkdir(project.c_str(), 0755), 0);
    const std::string record = folder.str() + "/started-in";
    // The script writes its working directory and its argument count to a temporary name and then
    // renames it within the same folder. A reader therefore finds either no record or both lines.
    const std::string terminal =
        folder.write("terminal",
                     "#!/bin/sh\n{ pwd; echo \"$#\"; } > '" + record + ".tmp'\nmv '" + record +
                         ".tmp' '" + record + "'\n",
                     0755);
    // In a session of its own the server has no controlling terminal, so the program reports it in
    // Unknown and turns to opening a new window.
    Listener server({freePort()}, {.directory = project, .newSession = true});
    ASSERT_TRUE(server.ready());

    const auto run =
        focus({std::to_string(server.ports()[0])}, {"TERMINAL=" + terminal, kSomeDisplay});
    ASSERT_EQ(run.exitCode(), 0) << run.err;
    EXPECT_NE(run.out.find("in Unknown; showing a new terminal window in its directory"),
              std::string::npos)
        << run.out;
    // The terminal starts detached: wait for its record, which appears whole.
    std::optional<std::string> recorded;
    eventually([&] { return (recorded = readFile(record)).has_value(); });
    ASSERT_TRUE(recorded.has_value());
    EXPECT_EQ(*recorded, project + "\n0\n") << "exactly that directory, and no command passed";
}

TEST(FocusCommand, WithoutADisplayItSaysSoAndFails) {
    TempDir folder;
    const std::string started = folder.str() + "/started";
    const std::string terminal =
        folder.write("terminal", "#!/bin/sh\ntouch '" + started + "'\n", 0755);
    // The name in package.json is what the expected message calls the server: "shop", not the name
    // of the temporary folder.
    folder.write("package.json", R"({"name": "shop"})");
    Listener server({freePort()}, {.directory = folder.str(), .newSession = true});
    ASSERT_TRUE(server.ready());
    const auto port = std::to_string(server.ports()[0]);

    auto environment = kNoDisplay;
    environment.push_back("TERMINAL=" + terminal);
    const auto run = focus({port}, environment);
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Port " + port + ": shop (pid " + std::to_string(server.pid()) +
                           ") in Unknown; cannot show a new terminal window in its directory: "
                           "there is no display (DISPLAY and WAYLAND_DISPLAY are unset).\n");
    EXPECT_FALSE(readFile(started)) << "nothing was started to open";
}

// On a fake machine: whose port, which display and which tmux panes the test decides.
TEST(FocusCommand, ActsOnlyWhereItCanAndSaysWhyNot) {
    const std::string noDisplay = "there is no display (DISPLAY and WAYLAND_DISPLAY are unset)";
    // The port, the display and the panes set up a case; the rest is what must come of it.
    // `focused` counts the calls to the terminal action and `selected` lists the tmux panes
    // chosen.
    struct Case {
        const char* label;
        int64_t port;
        bool display;
        std::vector<std::string> panes;
        int status;
        std::string out, err;
        size_t focused;
        std::vector<std::string> selected;
    };
    // FakeCommandLine names a terminal after the pid, so pid 10 sits on pts/10. Pid 11 is added
    // without one and is therefore in Unknown.
    const std::string onTty = "Port 3000: node (pid 10) in Terminal on /dev/pts/10";
    const std::string unknown = "Port 4000: vite (pid 11) in Unknown";
    // Without a display a pane helps only if its device is exactly the process's terminal:
    // /dev/pts/9 does nothing for pid 10, and /dev/pts/10 does nothing for vite, which has no
    // terminal. Success is reported on standard output with status 0, failure on standard error
    // with 1.
    const std::vector<Case> cases{
        {"another user's port",
         5000,
         true,
         {},
         1,
         "",
         "Port 5000 is held by a process that is not yours, or that cannot be read.\n",
         0,
         {}},
        {"a port nobody listens on",
         5001,
         true,
         {},
         1,
         "",
         "No process is listening on port 5001.\n",
         0,
         {}},
        {"a display", 3000, true, {}, 0, onTty + "; showing its terminal tab.\n", "", 1, {}},
        {"no display, no tmux pane",
         3000,
         false,
         {"/dev/pts/9"},
         1,
         "",
         onTty + "; cannot show its terminal tab: " + noDisplay + ".\n",
         0,
         {}},
        {"no display, a tmux pane on its terminal",
         3000,
         false,
         {"/dev/pts/9", "/dev/pts/10"},
         0,
         onTty + "; selected its tmux pane, but " + noDisplay +
             " to bring its terminal to the front.\n",
         "",
         0,
         {"/dev/pts/10"}},
        {"no display, no terminal",
         4000,
         false,
         {"/dev/pts/10"},
         1,
         "",
         unknown + "; cannot show a new terminal window in its directory: " + noDisplay + ".\n",
         0,
         {}},
    };
    for (const auto& c : cases) {
        // A new fake for each case, so that the recorders start empty and the counts belong to
        // this case alone.
        FakeCommandLine cli;
        cli.listen(10, "node", 3000, true);
        cli.listen(11, "vite", 4000);
        // Port 5000 is among the listening ports but has no process in the socket list, which is
        // what tells it from 5001, where nothing listens at all.
        cli.ownerless = {5000};
        cli.hasDisplay = c.display;
        cli.tmuxPanes = c.panes;
        const auto result = cli.run(cli::runFocus, {std::to_string(c.port)});
        EXPECT_EQ(result.status, c.status) << c.label;
        EXPECT_EQ(result.out, c.out) << c.label;
        EXPECT_EQ(result.err, c.err) << c.label;
        EXPECT_EQ(cli.focused.size(), c.focused) << c.label;
        EXPECT_EQ(cli.selectedPanes, c.selected) << c.label;
    }
}

// The display is present and the process has a terminal, so the terminal action is called once in
// every case. What it returns, together with the session type, decides the message and the status.
TEST(FocusCommand, SaysWhenTheWindowDidNotComeToTheFront) {
    using Window = TerminalOutcome::Window;
    const std::string onTty = "Port 3000: node (pid 10) in Terminal on /dev/pts/10";
    // The same notFound reads differently by session: on Wayland the window is said to be out of
    // reach, on X11 not to exist. The second value of the outcome, when true, stands for a
    // selected tmux pane and turns the failure into status 0 with the text on standard output.
    const struct Case {
        const char* label;
        TerminalOutcome outcome;
        bool wayland;
        int status;
        std::string out, err;
    } cases[] = {
        {"a Wayland terminal",
         {Window::notFound},
         true,
         1,
         "",
         onTty + "; cannot show its terminal tab: its window is a Wayland window, which only the "
                 "desktop itself can bring to the front.\n"},
        {"a Wayland terminal with a tmux pane",
         {Window::notFound, true},
         true,
         0,
         onTty + "; selected its tmux pane, but its window is a Wayland window, which only the "
                 "desktop itself can bring to the front.\n",
         ""},
        {"only marked",
         {Window::notRaised},
         false,
         1,
         "",
         onTty + "; cannot show its terminal tab: the desktop did not bring its window to the "
                 "front (sway, for one, only marks it as wanting attention).\n"},
        {"no window on X11",
         {Window::notFound},
         false,
         1,
         "",
         onTty + "; cannot show its terminal tab: no window of it is on the display.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FakeCommandLine cli;
        cli.listen(10, "node", 3000, true);
        cli.focusOutcome = c.outcome;
        cli.wayland = c.wayland;
        const auto result = cli.run(cli::runFocus, {"3000"});
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(cli.focused.size(), 1u);
    }
}

// A tmux server of the test's own, in a tmux folder the program is pointed at.
class TmuxServer {
public:
    // Starts nothing yet: tmux brings its server up with the first new-session.
    explicit TmuxServer(const std::string& folder) : folder_(folder) {}
    // Runs also when an ASSERT leaves the test early, so the server and the programs in its panes
    // do not outlive it. The folder with its socket must still exist then, hence the TempDir is
    // declared before this object.
    ~TmuxServer() { run({"kill-server"}); }

    // The global options must stand before the tmux command, so they are put in front. -L gives
    // the server a socket name of its own and -f /dev/null keeps the user's configuration out.
    Finished run(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {tmux(), "-L", "tarnwick-focus", "-f", "/dev/null"});
        return runToEnd(arguments, {.environment = environment()});
    }
    // tmux ends the printed value with a line break, which has to go before ids and device paths
    // can be compared or put into an expected message.
    std::string query(const std::string& target, const std::string& format) const {
        auto out = run({"display-message", "-p", "-t", target, format}).out;
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    // Where the program looks for the user's tmux servers.
    std::vector<std::string> environment() const { return {"TMUX=", "TMUX_TMPDIR=" + folder_}; }

    // The fallback path keeps this from reading an empty optional; the test itself skips when tmux
    // is not on the PATH.
    static std::string tmux() { return program::findOnPath("tmux").value_or("/usr/bin/tmux"); }

private:
    std::string folder_;
};

TEST(FocusCommand, WithoutADisplayItStillSelectsTheTmuxPaneAndSaysSo) {
    if (!program::findOnPath("tmux")) GTEST_SKIP() << "tmux is not installed";
    TempDir folder;
    TmuxServer tmux(folder.str());
    const uint16_t port = freePort();
    // The Python server is the pane's own process, so its terminal is the pane's device. -d needs
    // no attached client, and the size is therefore given outright.
    const auto started =
        tmux.run({"new-session", "-d", "-s", "work", "-x", "80", "-y", "24", "/usr/bin/python3",
                  "-m", "http.server", std::to_string(port), "--bind", "127.0.0.1"});
    ASSERT_EQ(started.exitCode(), 0) << started.err;
    // The target "work" means whichever pane is active in the session, here the server's since it
    // is the only one. The id stays with that pane after the split, so the device is asked for by
    // id.
    const std::string serverPane = tmux.query("work", "#{pane_id}");
    const std::string device = tmux.query(serverPane, "#{pane_tty}");
    // Another pane of the window takes the focus away.
    ASSERT_EQ(tmux.run({"split-window", "-t", "work", "/bin/sleep", "600"}).exitCode(), 0);
    // If the new pane had not taken the focus, the last check would hold without the program
    // having selected anything.
    ASSERT_NE(tmux.query("work", "#{pane_id}"), serverPane);
    // tmux returns before Python has opened its socket, and until then the program would find no
    // process on the port.
    ASSERT_TRUE(eventually([&] { return accepting(port); }));

    // Both sets are needed: one takes the display away, the other points the program at this
    // test's tmux folder.
    auto environment = kNoDisplay;
    for (const auto& variable : tmux.environment())
        environment.push_back(variable);
    const auto run = focus({std::to_string(port)}, environment);
    // Selecting the pane counts as success even though no window could be raised, so the status is
    // 0 and the limitation is told on standard output.
    EXPECT_EQ(run.exitCode(), 0) << run.err;
    EXPECT_NE(run.out.find(") in Terminal on " + device +
                           "; selected its tmux pane, but there is no display (DISPLAY and "
                           "WAYLAND_DISPLAY are unset) to bring its terminal to the front.\n"),
              std::string::npos)
        << run.out;
    // The active pane is the server's again, so the program moved the focus and did not merely say
    // so.
    EXPECT_EQ(tmux.query("work", "#{pane_id}"), serverPane);
}

} // namespace
} // namespace tarnwick
