/*
 * Checks how a container's log is opened in a terminal: the command that follows the log, that
 * command attached to each known terminal program, and the choice of program and starting folder.
 * The first two tests compare the lists that plain functions return, so nothing is started. The
 * last one gives openContainerLog a backend made of fakes, whose start callback records each
 * attempt and decides whether it succeeds.
 */
#include "terminal/ContainerLogTerminal.hpp"

#include "tests/support/FakeProcessTable.hpp"

#include <gtest/gtest.h>

#include <set>

namespace tarnwick {
namespace {

class NoWindows final : public WindowActivator {
public:
    std::vector<ClientWindow> clientWindows() override { return {}; }
    bool activate(uint32_t) override { return false; }
};

class NoTmux final : public TmuxControl {
public:
    std::vector<TmuxPane> panes() override { return {}; }
    void select(const TmuxPane&) override {}
    std::vector<int32_t> clientPids(const TmuxPane&) override { return {}; }
};

TEST(ContainerLogTerminalTest, FollowsTheLogWithTheEnginesOwnCommand) {
    // The last field, the engine, becomes the program and the second, the name, its target; the id
    // and the image play no part in the command.
    EXPECT_EQ(containerLogCommand({"abc", "shop-web-1", "node:20", "docker"}),
              (std::vector<std::string>{"docker", "logs", "-f", "--", "shop-web-1"}));
    EXPECT_EQ(containerLogCommand({"abc", "pg", "postgres:16", "podman"}),
              (std::vector<std::string>{"podman", "logs", "-f", "--", "pg"}));
    // The "--" ends the options, so docker reads this name as a container and not as the address
    // of another daemon.
    EXPECT_EQ(containerLogCommand({"abc", "-H=tcp://elsewhere", "x", "docker"}),
              (std::vector<std::string>{"docker", "logs", "-f", "--", "-H=tcp://elsewhere"}))
        << "a name that looks like an option stays a name";
}

TEST(ContainerLogTerminalTest, EachTerminalGetsTheCommandAfterItsOwnOption) {
    // Each lookup succeeds, so the result has to hold the full list of terminals in its order.
    const auto all = [](const std::string& name) -> std::optional<std::string> {
        return "/bin/" + name;
    };
    const std::vector<std::string> log{"docker", "logs", "-f", "web"};
    auto with = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), log.begin(), log.end());
        return arguments;
    };
    // What precedes the command differs by program: -e, -x, -- or nothing, as for kitty. The space
    // in "/p q" must not split an argument.
    const std::vector<LaunchCommand> expected{
        {"/bin/xdg-terminal-exec", with({"--dir=/p q"})},
        {"/bin/myterm", with({"-e"})},
        {"/bin/x-terminal-emulator", with({"-e"})},
        {"/bin/gnome-terminal", with({"--working-directory=/p q", "--"})},
        {"/bin/konsole", with({"--workdir", "/p q", "-e"})},
        {"/bin/xfce4-terminal", with({"--working-directory=/p q", "-x"})},
        {"/bin/kitty", with({"--directory", "/p q"})},
        {"/bin/alacritty", with({"--working-directory", "/p q", "-e"})},
        {"/bin/wezterm", with({"start", "--cwd", "/p q", "--"})},
        {"/bin/xterm", with({"-e"})},
    };
    EXPECT_EQ(terminalRunCommands("/p q", log, "myterm", all), expected);
}

TEST(ContainerLogTerminalTest, OpensTheFirstTerminalThatStartsInTheComposeFolder) {
    testing::FakeProcessTable processes;
    NoWindows windows;
    NoTmux tmux;
    std::vector<std::pair<LaunchCommand, std::string>> started;
    // With no xdg-terminal-exec and no $TERMINAL, x-terminal-emulator is tried first and
    // gnome-terminal second; xterm is not reached, because gnome-terminal starts.
    const std::set<std::string> onPath{"gnome-terminal", "xterm", "x-terminal-emulator"};
    TerminalBackend backend{
        .processes = processes,
        .windows = windows,
        .tmux = tmux,
        .findProgram = [&](const std::string& name) -> std::optional<std::string> {
            if (!onPath.contains(name)) return std::nullopt;
            return "/usr/bin/" + name;
        },
        .terminalVariable = std::nullopt,
        .start =
            [&](const LaunchCommand& command, const std::string& directory) {
                // Recorded before the result is decided, so a refused start counts too: hence two
                // entries below, with the successful one at index 1.
                started.emplace_back(command, directory);
                // Debian's alternative points nowhere here.
                return command.program != "/usr/bin/x-terminal-emulator";
            },
        .home = "/home/dev",
    };
    const ContainerInfo web{"abc", "shop-web-1", "node:20", "docker"};

    openContainerLog(backend, web, "/home/dev/shop");
    ASSERT_EQ(started.size(), 2U);
    EXPECT_EQ(started[1].first, (LaunchCommand{"/usr/bin/gnome-terminal",
                                               {"--working-directory=/home/dev/shop", "--",
                                                "docker", "logs", "-f", "--", "shop-web-1"}}));
    EXPECT_EQ(started[1].second, "/home/dev/shop");

    // Without this the second call's entries would follow the first's, and started[1] would still
    // be the old one.
    started.clear();
    openContainerLog(backend, web, std::nullopt);
    ASSERT_EQ(started.size(), 2U);
    EXPECT_EQ(started[1].second, "/home/dev") << "no Compose folder: home";
}

} // namespace
} // namespace tarnwick
