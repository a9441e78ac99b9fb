/*
 * Checks what performTerminalAction does for a server: select its tmux pane, raise the window of
 * its terminal or editor, or start a new terminal, and report which of these came about. A Desktop
 * holds a fake process table, window list, tmux and PATH; its perform() wraps them in a backend
 * and runs the action, after which the tests read what the fakes recorded. The table-driven action
 * tests build a fresh Desktop for each row, so recordings do not mix. The remaining tests compare
 * the results of plain functions: problem texts, launch commands and parsed tmux output.
 */
#include "terminal/TerminalActivation.hpp"

#include "terminal/HostWindows.hpp"
#include "terminal/TmuxOutput.hpp"
#include "tests/support/FakeProcessTable.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace tarnwick {
namespace {

using testing::FakeProcessTable;

// The device number of pts/n, with 136 above the low byte: pts(3) is 136 * 256 + 3 = 34819. n has
// to stay below 256, as a higher bit would fall into the 136.
constexpr uint64_t pts(unsigned n) {
    return (136u << 8) | n;
}

class RecordingWindows final : public WindowActivator {
public:
    std::vector<ClientWindow> windows;
    std::vector<uint32_t> activated;

    std::vector<ClientWindow> clientWindows() override { return windows; }
    bool activate(uint32_t window) override {
        // Noted before a refusal is looked up, so the list holds attempts, including those that
        // did not raise the window.
        activated.push_back(window);
        return !refused.contains(window);
    }
    std::set<uint32_t> refused; // windows the window manager keeps behind
};

class FakeTmux final : public TmuxControl {
public:
    std::vector<TmuxPane> list;
    std::map<std::string, std::vector<int32_t>> clients; // by session id
    std::vector<TmuxPane> selected;

    std::vector<TmuxPane> panes() override { return list; }
    void select(const TmuxPane& pane) override { selected.push_back(pane); }
    std::vector<int32_t> clientPids(const TmuxPane& pane) override {
        // A session without an entry gives an empty list, which is a session with no client
        // attached.
        return clients[pane.sessionId];
    }
};

struct Started {
    LaunchCommand command;
    std::string directory;
    // Lets a test compare whole lists of starts, including their order.
    bool operator==(const Started&) const = default;
};

// A desktop of fakes: a process table, a window list, tmux, and the programs on PATH.
struct Desktop {
    FakeProcessTable processes;
    RecordingWindows windows;
    FakeTmux tmux;
    std::set<std::string> onPath;
    // Holds full paths such as "/usr/bin/konsole", unlike onPath, which holds bare names.
    std::set<std::string> failingToStart;
    std::optional<std::string> terminalVariable;
    // Successful starts only: a program in failingToStart returns before it is recorded.
    std::vector<Started> started;

    // Device 0 is a process without a terminal, as an emulator launched from the desktop is.
    void process(int32_t pid, int32_t parent, std::string name, uint64_t device = 0) {
        processes.add(pid, std::move(name), parent, device);
    }
    // A higher rank is a more recently active window.
    void window(uint32_t id, int32_t pid, std::string title = "", int rank = 0) {
        windows.windows.push_back(ClientWindow{id, pid, std::move(title), rank});
    }

    TerminalOutcome perform(TerminalKind kind, std::optional<std::string> tty,
                            std::optional<std::string> cwd, int32_t pid) {
        // Built anew for each call, so changes a test makes to the desktop between two calls take
        // effect. Home is fixed at /home/me, which titles with "~" and starts without a directory
        // depend on.
        TerminalBackend backend{
            .processes = processes,
            .windows = windows,
            .tmux = tmux,
            .findProgram = [this](const std::string& name) -> std::optional<std::string> {
                if (!onPath.contains(name)) return std::nullopt;
                return "/usr/bin/" + name;
            },
            .terminalVariable = terminalVariable,
            .start =
                [this](const LaunchCommand& command, const std::string& directory) {
                    if (failingToStart.contains(command.program)) return false;
                    started.push_back({command, directory});
                    return true;
                },
            .home = "/home/me",
        };
        return performTerminalAction(backend, kind, tty, cwd, pid);
    }
};

// A server on pts/3 under a shell in an xterm; a second xterm elsewhere.
Desktop xtermDesktop() {
    // The foreign window 0x300 has the higher rank, 2 against 1, so raising 0x150 shows that it
    // was found through the parents 200, 199, 150 and not by recent use. 0x150 has to stay last in
    // the list, because one case removes it with pop_back.
    Desktop d;
    d.process(150, 1, "xterm");
    d.process(199, 150, "bash", pts(3));
    d.process(200, 199, "python3", pts(3));
    d.process(300, 1, "xterm");
    d.window(0x300, 300, "other", 2);
    d.window(0x150, 150, "bash", 1);
    return d;
}

TEST(TerminalActivation, FocusesTheEmulatorOfTheServersTerminal) {
    struct Case {
        std::string label;
        std::function<void(Desktop&)> change;
        std::vector<uint32_t> expected;
    };
    // The emulator is an ancestor that is not on the server's own terminal. An xterm on pts/0
    // therefore still counts for a server on pts/3, while the shell 199, which shares pts/3, does
    // not, even with a window of rank 9.
    const std::vector<Case> cases = {
        {"emulator without a terminal", [](Desktop&) {}, {0x150}},
        {"emulator started from another terminal",
         [](Desktop& d) { d.processes.processes[150].bsd.ttyDevice = pts(0); },
         {0x150}},
        {"a process on the same terminal is passed over although it owns a window",
         [](Desktop& d) { d.window(0x199, 199, "gui from the shell", 9); },
         {0x150}},
        {"sudo with its own terminal in between",
         [](Desktop& d) {
             // The server is now 202 on pts/5 and its parent sudo is on pts/3. Neither sudo nor
             // the shell owns a window, so the search has to go on through 201, 200 and 199 to
             // reach 150.
             d.process(201, 200, "sudo", pts(3));
             d.process(202, 201, "python3", pts(5));
         },
         {0x150}},
        {"no display: nothing", [](Desktop& d) { d.windows.windows.clear(); }, {}},
        {"the emulator has exited", [](Desktop& d) { d.processes.processes.erase(150); }, {}},
        {"no window of the chain", [](Desktop& d) { d.windows.windows.pop_back(); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto d = xtermDesktop();
        c.change(d);
        // Only the sudo case adds process 202, so its presence tells which server and which
        // terminal to pass.
        const int32_t server = d.processes.processes.contains(202) ? 202 : 200;
        const std::string tty = server == 202 ? "pts/5" : "pts/3";
        d.perform(TerminalKind::terminal, tty, "/srv", server);
        EXPECT_EQ(d.windows.activated, c.expected);
        // A server that has a terminal gets no new one, even in the cases where no window was
        // found.
        EXPECT_TRUE(d.started.empty());
    }
}

TEST(TerminalActivation, SelectsTheTmuxPaneAndFocusesItsClientsEmulator) {
    auto d = xtermDesktop();
    // The server runs in a tmux pane on pts/7; the tmux client runs in xterm 150 on pts/3.
    d.process(180, 1, "tmux: server");
    // The parents of 182 end at the tmux server, whose parent is 1, so they never lead to an
    // xterm. The window is reached through the pane's session instead: its client is 200, whose
    // ancestor is xterm 150.
    d.process(181, 180, "bash", pts(7));
    d.process(182, 181, "node", pts(7));
    d.processes.processes[200].bsd.name = "tmux: client";
    // Listed first and in another session, so taking the first pane, or the clients of the wrong
    // session, would show.
    const TmuxPane other{"/tmp/tmux-0/default", "/dev/pts/6", "$0", "@0", "%0"};
    const TmuxPane pane{"/tmp/tmux-0/default", "/dev/pts/7", "$1", "@2", "%3"};
    d.tmux.list = {other, pane};
    d.tmux.clients["$1"] = {200};

    d.perform(TerminalKind::terminal, "pts/7", "/srv", 182);
    EXPECT_EQ(d.tmux.selected, std::vector<TmuxPane>{pane});
    EXPECT_EQ(d.windows.activated, std::vector<uint32_t>{0x150});

    // Without a display the pane is still selected.
    d.windows.windows.clear();
    // Both recordings are emptied, so the checks below see the second action alone.
    d.windows.activated.clear();
    d.tmux.selected.clear();
    // This time the terminal is given with its "/dev/" and under another kind; the pane has to be
    // found just the same.
    d.perform(TerminalKind::iterm, "/dev/pts/7", std::nullopt, 182);
    EXPECT_EQ(d.tmux.selected, std::vector<TmuxPane>{pane});
    EXPECT_TRUE(d.windows.activated.empty());
}

TEST(TerminalActivation, SaysWhatCameOfIt) {
    using Window = TerminalOutcome::Window;
    // On pts/3, the terminal of server 200 in xtermDesktop, so listing this pane is enough to make
    // that server a tmux one.
    const TmuxPane pane{"/tmp/tmux-0/default", "/dev/pts/3", "$1", "@2", "%3"};
    struct Case {
        std::string label;
        std::function<void(Desktop&)> change;
        TerminalKind kind;
        std::optional<std::string> tty;
        TerminalOutcome expected;
    };
    // The second value of an outcome tells that a tmux pane was selected. A started terminal
    // counts as shown; with nothing on PATH the same request ends in notOpened.
    const std::vector<Case> cases = {
        {"raised", [](Desktop&) {}, TerminalKind::terminal, "pts/3", {Window::shown}},
        {"kept behind, or only marked",
         [](Desktop& d) { d.windows.refused = {0x150}; },
         TerminalKind::terminal,
         "pts/3",
         {Window::notRaised}},
        {"no window on the display (a Wayland terminal)",
         [](Desktop& d) { d.windows.windows.clear(); },
         TerminalKind::terminal,
         "pts/3",
         {Window::notFound}},
        {"its tmux pane selected, no window",
         [&](Desktop& d) {
             // The pane can be selected although no window remains to raise, and the outcome has
             // to report both facts.
             d.tmux.list = {pane};
             d.windows.windows.clear();
         },
         TerminalKind::terminal,
         "pts/3",
         {Window::notFound, true}},
        {"an editor without a window",
         [](Desktop& d) { d.windows.windows.clear(); },
         TerminalKind::vscode,
         std::nullopt,
         {Window::notFound}},
        {"a new terminal",
         [](Desktop& d) { d.onPath = {"xterm"}; },
         TerminalKind::unknown,
         std::nullopt,
         {Window::shown}},
        {"no terminal program",
         [](Desktop&) {},
         TerminalKind::unknown,
         std::nullopt,
         {Window::notOpened}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto d = xtermDesktop();
        c.change(d);
        EXPECT_EQ(d.perform(c.kind, c.tty, "/srv", 200), c.expected);
    }
}

TEST(TerminalOutcome, NamesWhatWentWrong) {
    using Window = TerminalOutcome::Window;
    // No text means there is nothing to tell the user, whether or not a pane was selected. In
    // these rows the Wayland flag decides between the two explanations for a window that was not
    // found.
    const struct {
        TerminalOutcome outcome;
        bool wayland;
        std::optional<std::string> problem;
    } cases[] = {
        {{Window::shown}, true, std::nullopt},
        {{Window::shown, true}, false, std::nullopt},
        {{Window::notRaised},
         false,
         "the desktop did not bring its window to the front (sway, for one, only marks it as "
         "wanting attention)"},
        {{Window::notFound},
         true,
         "its window is a Wayland window, which only the desktop itself can bring to the front"},
        {{Window::notFound, true}, false, "no window of it is on the display"},
        {{Window::notOpened}, false, "no terminal program could be started"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(terminalProblem(c.outcome, c.wayland), c.problem);
}

TEST(TerminalActivation, PrefersTheWindowThatNamesTheDirectory) {
    struct Case {
        std::optional<std::string> cwd;
        uint32_t expected;
    };
    // The title decides first: with home /home/me, "/home/me/proj" becomes "~/proj" and matches
    // 0xB, although 0xC was used more recently, rank 9 against 1. Where no title matches, or no
    // directory is known, the highest rank among the emulator's windows wins.
    const std::vector<Case> cases = {
        {"/home/me/proj", 0xB},   // "~/proj" in the title
        {"/srv/deep/api", 0xD},   // by its last name
        {"/opt/www", 0xE},        // in full
        {"/elsewhere/none", 0xC}, // most recently active
        {std::nullopt, 0xC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cwd.value_or("no directory"));
        Desktop d;
        // One process owns all the windows of this emulator, so its pid alone cannot tell which of
        // them shows the server.
        d.process(150, 1, "gnome-terminal-server");
        d.process(200, 150, "node", pts(3));
        d.window(0xA, 150, "me@host: ~/other", 5);
        d.window(0xB, 150, "me@host: ~/proj", 1);
        d.window(0xC, 150, "me@host: ~", 9);
        d.window(0xD, 150, "api", 0);
        d.window(0xE, 150, "/opt/www", -1);
        // Has a fitting title and the highest rank, but belongs to process 300, which is no
        // ancestor of the server, so it must not be chosen.
        d.window(0xF, 300, "me@host: ~/proj", 10);
        d.perform(TerminalKind::terminal, "pts/3", c.cwd, 200);
        EXPECT_EQ(d.windows.activated, std::vector<uint32_t>{c.expected});
    }
}

TEST(TerminalActivation, ActivatesTheEditorsMainWindow) {
    struct Case {
        TerminalKind kind;
        std::string main;
        std::string helper;
        std::optional<std::string> tty;
    };
    // The process name need not match the kind, as "electron" for vscode shows, and the terminal
    // may be missing. The same window is expected in each case.
    const std::vector<Case> cases = {
        {TerminalKind::vscode, "code", "code", "pts/3"},
        {TerminalKind::vscode, "electron", "Code Helper", std::nullopt},
        {TerminalKind::cursor, "cursor", "Cursor Helper", "pts/3"},
        {TerminalKind::iterm, "iTerm2", "iTermServer", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.helper);
        Desktop d;
        d.process(150, 1, c.main);
        // The helper stands between the shell and the main process and owns no window, so the
        // search has to pass it even where both are named "code".
        d.process(160, 150, c.helper);
        d.process(199, 160, "bash", pts(3));
        d.process(200, 199, "node", pts(3));
        // Another editor with a more recent window: choosing by name or by rank instead of by
        // ancestry would raise this one.
        d.process(400, 1, "code");
        d.window(0x400, 400, "other editor", 9);
        d.window(0x150, 150, "app.ts - proj", 1);
        d.perform(c.kind, c.tty, "/home/me/proj", 200);
        EXPECT_EQ(d.windows.activated, std::vector<uint32_t>{0x150});
    }
}

TEST(TerminalActivation, OpensATerminalInTheDirectory) {
    struct Case {
        std::string label;
        TerminalKind kind;
        std::optional<std::string> cwd;
        std::set<std::string> onPath;
        std::set<std::string> failing;
        std::optional<std::string> terminalVariable;
        std::vector<Started> expected;
    };
    // Quotes, a backslash, a dollar sign, a backtick and a newline have to arrive unchanged, both
    // in the option and as the starting directory.
    const std::string dir = "/srv/a b'c\"d\\e$f`g;h\ni";
    // An expected entry is the command followed by the directory it starts in. In the case with
    // konsole, x-terminal-emulator is found but fails and leaves no entry, konsole starts, and
    // xterm is not tried. A $TERMINAL that is not on PATH, such as "missing", is passed over.
    const std::vector<Case> cases = {
        {"xdg-terminal-exec first",
         TerminalKind::unknown,
         dir,
         {"xdg-terminal-exec", "x-terminal-emulator"},
         {},
         "myterm",
         {{{"/usr/bin/xdg-terminal-exec", {"--dir=" + dir}}, dir}}},
        {"$TERMINAL next",
         TerminalKind::unknown,
         dir,
         {"myterm", "x-terminal-emulator"},
         {},
         "myterm",
         {{{"/usr/bin/myterm", {}}, dir}}},
        {"terminal without a device opens home",
         TerminalKind::terminal,
         std::nullopt,
         {"x-terminal-emulator"},
         {},
         std::nullopt,
         {{{"/usr/bin/x-terminal-emulator", {}}, "/home/me"}}},
        {"one that cannot start gives way to the next",
         TerminalKind::unknown,
         "/srv",
         {"x-terminal-emulator", "konsole", "xterm"},
         {"/usr/bin/x-terminal-emulator"},
         std::nullopt,
         {{{"/usr/bin/konsole", {"--workdir", "/srv"}}, "/srv"}}},
        {"nothing installed", TerminalKind::unknown, "/srv", {}, {}, "missing", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Desktop d;
        d.onPath = c.onPath;
        d.failingToStart = c.failing;
        d.terminalVariable = c.terminalVariable;
        // The server has neither a terminal device nor a window above it, so opening a new
        // terminal is all that is left.
        d.process(200, 1, "node");
        d.perform(c.kind, std::nullopt, c.cwd, 200);
        EXPECT_EQ(d.started, c.expected);
        EXPECT_TRUE(d.windows.activated.empty());
    }
}

TEST(TerminalLaunch, ListsTheTerminalsInOrderWithTheirDirectoryOptions) {
    const auto all = [](const std::string& name) -> std::optional<std::string> {
        return "/bin/" + name;
    };
    // The rows without a folder option, such as $TERMINAL and xterm, get the folder only as the
    // directory they are started in. For wezterm, --cwd belongs to its start subcommand and so has
    // to follow it.
    const std::vector<LaunchCommand> withVariable = {
        {"/bin/xdg-terminal-exec", {"--dir=/p q"}},
        {"/bin/myterm", {}},
        {"/bin/x-terminal-emulator", {}},
        {"/bin/gnome-terminal", {"--working-directory=/p q"}},
        {"/bin/konsole", {"--workdir", "/p q"}},
        {"/bin/xfce4-terminal", {"--working-directory=/p q"}},
        {"/bin/kitty", {"--directory", "/p q"}},
        {"/bin/alacritty", {"--working-directory", "/p q"}},
        {"/bin/wezterm", {"start", "--cwd", "/p q"}},
        {"/bin/xterm", {}},
    };
    auto withoutVariable = withVariable;
    // Drops the $TERMINAL row, which therefore has to stay second in the list above.
    withoutVariable.erase(withoutVariable.begin() + 1);
    struct Case {
        std::string label;
        std::optional<std::string> terminalVariable;
        std::vector<LaunchCommand> expected;
    };
    const std::vector<Case> cases = {
        {"$TERMINAL right after xdg-terminal-exec", "myterm", withVariable},
        {"an empty $TERMINAL names nothing", "", withoutVariable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(terminalLaunchCommands("/p q", c.terminalVariable, all), c.expected);
    }
}

TEST(TmuxOutput, ParsesPanesAndClients) {
    // Lines without all four fields are skipped, and so is the last one, which begins with a space
    // and has an empty terminal. The socket is not part of the output; the caller passes it and it
    // is put into each pane.
    const auto panes = tmux::parsePanes("/dev/pts/3 $0 @0 %0\n"
                                        "/dev/pts/4 $0 @1 %1\n"
                                        "malformed line\n"
                                        "\n"
                                        " $1 @2 %2\n",
                                        "/tmp/s");
    const std::vector<TmuxPane> expected = {{"/tmp/s", "/dev/pts/3", "$0", "@0", "%0"},
                                            {"/tmp/s", "/dev/pts/4", "$0", "@1", "%1"}};
    EXPECT_EQ(panes, expected);
    // "99x" is dropped as a whole instead of being read as 99. Process 1 is dropped too, although
    // it is a valid number.
    EXPECT_EQ(tmux::parseClientPids("1234\n\n99x\n1\n5678\n"), (std::vector<int32_t>{1234, 5678}));
}

} // namespace
} // namespace tarnwick
