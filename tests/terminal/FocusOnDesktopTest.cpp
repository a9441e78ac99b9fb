// Real terminals on a real X server: xterm, tmux and a recorded $TERMINAL. (The file name
// matters: the test process is an ancestor of every server it starts, so its name must not
// be one the host detection recognises.)
#include "state/SystemParts.hpp"
#include "terminal/TerminalActivation.hpp"

#include "DesktopSession.hpp"
#include "base/HomeFolder.hpp"
#include "discovery/linux/LinuxProcessInfo.hpp"
#include "terminal/TerminalDetection.hpp"
#include "terminal/linux/TmuxCommandControl.hpp"
#include "terminal/linux/X11WindowActivator.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace tarnwick {
namespace {

using testing::childrenOf;
using testing::desktopProgram;
using testing::eventually;
using testing::readFile;
using testing::TempDir;
using testing::TestProcess;
using testing::writeFile;
using testing::XSession;

// Port 0 lets the kernel choose a free port, so servers of several tests cannot collide.
const std::vector<std::string> kServer = {"/usr/bin/python3", "-m",       "http.server", "0",
                                          "--bind",           "127.0.0.1"};

// The fixture's skip looks for Xvfb and openbox only, so this gives a path to try even when the
// lookup finds no xterm.
std::string xterm() {
    return program::findOnPath("xterm").value_or("/usr/bin/xterm");
}

// The terminal device of a process as its standard input names it, without "/dev/".
std::string ownTerminal(int32_t pid) {
    // With an error code, a link that cannot be read, such as that of an ended process, gives an
    // empty path instead of an exception. "/dev/pts/3" becomes "pts/3"; a target outside /dev/ is
    // returned as it is.
    std::error_code error;
    const auto target =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/0", error);
    const std::string path = target.string();
    return path.starts_with("/dev/") ? path.substr(5) : path;
}

// Made to be polled: each call builds its own activator, so nothing is carried over from an
// earlier look at the window list.
bool windowShown(const std::string& display, int32_t pid) {
    X11WindowActivator windows(display);
    for (const auto& window : windows.clientWindows())
        if (window.pid == pid) return true;
    return false;
}

// Gives each test its own X server and window manager, so windows and focus left by one test
// cannot influence the next.
class RealTerminals : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from here with session_ still null, which the reset in TearDown
        // accepts.
        if (!XSession::available()) GTEST_SKIP() << "Xvfb or openbox is not installed";
        session_ = std::make_unique<XSession>();
        ASSERT_TRUE(session_->ready());
    }
    // The terminals are locals of the test body, so they have been stopped before the server they
    // draw on goes away.
    void TearDown() override { session_.reset(); }

    // An xterm that runs a program and has shown its window.
    std::unique_ptr<TestProcess> startXterm(std::vector<std::string> command) {
        // xterm takes all that follows -e as the program and its arguments: {"/bin/sleep", "600"}
        // becomes xterm -e /bin/sleep 600.
        command.insert(command.begin(), {xterm(), "-e"});
        auto terminal = std::make_unique<TestProcess>(command, desktopProgram());
        // An ASSERT would not compile here, as it returns without a value; a window that never
        // shows marks the test failed and the terminal is still returned.
        EXPECT_TRUE(eventually([&] { return windowShown(session_->display(), terminal->pid()); }));
        return terminal;
    }

    std::unique_ptr<XSession> session_;
};

TEST_F(RealTerminals, FocusingAServerInAnXtermActivatesThatXterm) {
    // The server is the xterm's program, on the xterm's pty.
    auto serverTerminal = startXterm(kServer);
    int32_t server = 0;
    ASSERT_TRUE(eventually([&] {
        // The child may not be there at the first look, so an empty list means another try.
        const auto children = childrenOf(serverTerminal->pid());
        if (children.empty()) return false;
        server = children.front();
        return true;
    }));

    // Takes the focus away from the server's xterm. Otherwise that one could be active already,
    // and the final check would hold without any activation.
    auto other = startXterm({"/bin/sleep", "600"});
    ASSERT_TRUE(eventually([&] { return XSession::activeWindowPid() == other->pid(); }));

    LinuxProcessInfo info;
    const auto terminal = detectTerminal(info, server);
    EXPECT_EQ(terminal.kind, TerminalKind::terminal);
    ASSERT_TRUE(terminal.tty.has_value());
    EXPECT_TRUE(terminal.tty->starts_with("pts/"));
    EXPECT_EQ(*terminal.tty, ownTerminal(server));

    // No tmux socket is given, as this server sits directly in an xterm; the expected outcome
    // therefore mentions no selected pane.
    const auto outcome =
        systemParts({.terminal = {.display = session_->display(), .tmuxSockets = {}}})
            .activateTerminal(terminal.kind, terminal.tty, info.workingDirectory(server), server);
    EXPECT_EQ(outcome, TerminalOutcome{TerminalOutcome::Window::shown});
    // The window manager handles the request in its own process, so the active window may change
    // only after the call has returned.
    EXPECT_TRUE(eventually([&] { return XSession::activeWindowPid() == serverTerminal->pid(); }));
}

// A tmux server on its own socket; killed with everything it runs.
class TmuxServer {
public:
    // The process id in the socket name keeps test runs at the same time apart, and away from the
    // user's default tmux server.
    TmuxServer() : name_("tarnwick-test-" + std::to_string(getpid())) {}
    ~TmuxServer() { run({"kill-server"}); }

    std::optional<std::string> run(std::vector<std::string> arguments) const {
        // These are options of tmux itself and have to stand before the subcommand. Reading
        // /dev/null as the configuration keeps the user's own settings out of the test.
        arguments.insert(arguments.begin(), {"-L", name_, "-f", "/dev/null"});
        return program::capture(program::findOnPath("tmux").value_or("/usr/bin/tmux"), arguments);
    }
    // Expands a format such as #{pane_id} for the target. A failed command gives an empty string,
    // the same as a format that expands to nothing.
    std::string query(const std::string& target, const std::string& format) const {
        auto out = run({"display-message", "-p", "-t", target, format}).value_or("");
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

TEST_F(RealTerminals, FocusingAServerInATmuxPaneSelectsThePaneAndItsXterm) {
    if (!program::findOnPath("tmux")) GTEST_SKIP() << "tmux is not installed";
    TmuxServer tmux;
    // A detached session has no client to take its size from, so one is given.
    std::vector<std::string> start{"new-session", "-d", "-s", "work", "-x", "80", "-y", "24"};
    start.insert(start.end(), kServer.begin(), kServer.end());
    ASSERT_TRUE(tmux.run(start));
    // Kept as an id because the target "work" means whichever pane is current, while the id stays
    // with this pane after others are opened.
    const std::string serverPane = tmux.query("work", "#{pane_id}");
    // tmux runs a command given as several arguments directly, without a shell, so the pane's
    // process is the server itself.
    const int32_t server = std::stoi(tmux.query(serverPane, "#{pane_pid}"));
    // Another pane in the server's window, then another window, take the focus away.
    tmux.run({"split-window", "-t", "work", "/bin/sleep", "600"});
    tmux.run({"new-window", "-t", "work", "/bin/sleep", "600"});
    // Makes sure the pane is not current beforehand; otherwise the check after the action would
    // prove nothing.
    ASSERT_NE(tmux.query("work", "#{pane_id}"), serverPane);

    auto client = startXterm({program::findOnPath("tmux").value_or("/usr/bin/tmux"), "-L",
                              tmux.name(), "attach-session", "-t", "work"});
    // The xterm's window can be up before the tmux client inside it has attached, and without a
    // client no window leads to the pane.
    ASSERT_TRUE(eventually([&] { return !tmux.run({"list-clients"}).value_or("").empty(); }));
    auto other = startXterm({"/bin/sleep", "600"});
    ASSERT_TRUE(eventually([&] { return XSession::activeWindowPid() == other->pid(); }));

    LinuxProcessInfo info;
    const auto terminal = detectTerminal(info, server);
    EXPECT_EQ(terminal.kind, TerminalKind::terminal);
    ASSERT_TRUE(terminal.tty.has_value());
    // The detected name lacks the "/dev/" that tmux reports, so it is added for the comparison.
    EXPECT_EQ("/dev/" + *terminal.tty, tmux.query(serverPane, "#{pane_tty}"));

    // Asked of tmux because -L sets only the socket's name, while its folder depends on the
    // environment.
    const std::string socket = tmux.query("work", "#{socket_path}");
    const auto outcome =
        systemParts({.terminal = {.display = session_->display(), .tmuxSockets = {socket}}})
            .activateTerminal(terminal.kind, terminal.tty, info.workingDirectory(server), server);
    EXPECT_EQ(outcome, (TerminalOutcome{TerminalOutcome::Window::shown, true}));
    EXPECT_EQ(tmux.query("work", "#{pane_id}"), serverPane);
    EXPECT_TRUE(eventually([&] { return XSession::activeWindowPid() == client->pid(); }));
}

// A $TERMINAL that records where it was started and with what arguments.
class RecordingTerminal {
public:
    RecordingTerminal() {
        const std::string base = folder_.str();
        program_ = base + "/record-terminal";
        // The script writes the argument count and then one argument a line, so a start without
        // arguments leaves "0\n". The directory comes last and under another name first: the
        // rename makes cwd appear complete, and by then the arguments are written too. take()
        // relies on this order.
        const std::string script = "#!/bin/sh\n"
                                   "printf '%s\\n' \"$#\" \"$@\" > " +
                                   base + "/arguments\n" + "pwd -P > " + base + "/cwd.part && mv " +
                                   base + "/cwd.part " + base + "/cwd\n";
        writeFile(program_, script, 0700);
    }
    const std::string& program() const { return program_; }

    // The directory of the next start (and its arguments), once it has happened.
    std::optional<std::pair<std::string, std::string>> take() {
        const std::string cwd = folder_.str() + "/cwd";
        if (!eventually([&] { return std::filesystem::exists(cwd); })) return std::nullopt;
        std::string directory = readFile(cwd).value_or("");
        // Removes just the newline that pwd adds. One of the tested names ends in a newline
        // itself, which stripping them all would lose.
        if (!directory.empty() && directory.back() == '\n') directory.pop_back();
        std::string arguments = readFile(folder_.str() + "/arguments").value_or("");
        // Makes the next call wait for the next start instead of returning this one again.
        std::filesystem::remove(cwd);
        return std::pair{directory, arguments};
    }

private:
    TempDir folder_;
    std::string program_;
};

// Needs no display: a server without a terminal opens a new terminal in its directory.
TEST(NewTerminalWindow, AServerWithoutATerminalOpensTerminalInItsExactDirectory) {
    TempDir projects;
    RecordingTerminal recorder;
    // An empty base would put the test's folders directly under the root.
    ASSERT_FALSE(projects.str().empty());
    // A shell would split, expand or run parts of these names, so a directory that passed through
    // one would arrive changed or leave a file "pwned".
    const std::vector<std::string> names = {"with space",    "it's",        "say \"hi\"",
                                            "back\\slash",   "$HOME",       "`touch pwned`",
                                            "a;touch pwned", "line\nbreak", "'\"\\$`; \n"};
    LinuxProcessInfo info;
    X11WindowActivator noDisplay(std::nullopt);
    TmuxCommandControl tmux({projects.str() + "/no-tmux-server"});
    TerminalBackend backend{
        .processes = info,
        .windows = noDisplay,
        .tmux = tmux,
        // A desktop's own launcher would take precedence over $TERMINAL.
        .findProgram = [](const std::string& name) -> std::optional<std::string> {
            if (name == "xdg-terminal-exec") return std::nullopt;
            return program::findOnPath(name);
        },
        .terminalVariable = recorder.program(),
        .start =
            [](const LaunchCommand& command, const std::string& directory) {
                return program::startDetached(command.program, command.arguments, directory)
                    .has_value();
            },
        .home = homeFolder(),
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const std::string directory = projects.str() + "/" + name;
        ASSERT_TRUE(std::filesystem::create_directory(directory));
        // Started in a session of its own, the server has no controlling terminal, which is why
        // its kind is expected to be unknown.
        TestProcess server(kServer, desktopProgram(directory));
        ASSERT_GT(server.pid(), 0);
        // The action is given the directory read from the process, so it has to be the final one
        // before going on.
        ASSERT_TRUE(eventually([&] { return info.workingDirectory(server.pid()) == directory; }));

        const auto terminal = detectTerminal(info, server.pid());
        EXPECT_EQ(terminal, (TerminalInfo{TerminalKind::unknown, std::nullopt}));
        performTerminalAction(backend, terminal.kind, terminal.tty,
                              info.workingDirectory(server.pid()), server.pid());
        const auto started = recorder.take();
        ASSERT_TRUE(started.has_value());
        EXPECT_EQ(started->first, directory);
        EXPECT_EQ(started->second, "0\n"); // no arguments
    }
    // Nothing the names spell ran anywhere.
    EXPECT_FALSE(std::filesystem::exists(projects.str() + "/pwned"));
    // touch would create the file in the working directory of the shell that ran it, which for a
    // started terminal is the server's folder, so these are checked besides their parent.
    for (const auto& name : names)
        EXPECT_FALSE(std::filesystem::exists(projects.str() + "/" + name + "/pwned")) << name;
}

} // namespace
} // namespace tarnwick
