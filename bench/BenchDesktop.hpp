#pragma once

// The benchmarks' desktop: Xvfb, openbox and tint2 (the tray host), with a home of the bench's
// own, and the programs started on it, each stopped (SIGTERM, then SIGKILL) when it goes.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tarnwick::bench {

// Programs of the bench's desktop, each stopped (SIGTERM, then SIGKILL) when it goes.
class Desktop {
public:
    explicit Desktop(std::string home) : home_(std::move(home)) {}
    ~Desktop() {
        for (auto it = started_.rbegin(); it != started_.rend(); ++it)
            stop(*it);
    }

    // Xvfb, openbox and tint2, and then the tray.
    bool start(const std::string& tarnwick) { return startDesktop() && startTray(tarnwick); }

    bool startDesktop() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        spawn(
            {"/usr/bin/Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1024x768x24"},
            fds[1]);
        close(fds[1]);
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        for (char c = 0; poll(&ready, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n';)
            number += c;
        close(fds[0]);
        if (number.empty()) return false;
        display_ = ":" + number;
        if (access("/usr/bin/openbox", X_OK) == 0) spawn({"/usr/bin/openbox", "--sm-disable"});
        spawn({"/usr/bin/tint2", "-c", TARNWICK_SOURCE_DIR "/tests/e2e/tint2rc"});
        // The tray host is up once xdotool sees its window.
        return waitFor([&] {
            return run({"/usr/bin/xdotool", "search", "--class", "tint2"}) == 0;
        });
    }

    // `tarnwick` without a command, until its window shows.
    bool startTray(const std::string& tarnwick) {
        tarnwick_ = spawn({tarnwick});
        return waitFor([&] {
            return run({"/usr/bin/xdotool", "search", "--onlyvisible", "--class", "tarnwick"}) == 0;
        });
    }

    pid_t tarnwick() const { return tarnwick_; }
    const std::string& display() const { return display_; }
    // A second start hands the request to the running one, which opens its panel.
    bool openPanel(const std::string& tarnwickPath) {
        return run({tarnwickPath}) == 0 && waitFor([&] { return panelTitle().has_value(); });
    }
    // The panel's title while it shows, "Tarnwick (N)".
    std::optional<std::string> panelTitle() const {
        std::string out;
        if (run({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^Tarnwick \\(",
                 "getwindowname", "%@"},
                &out) != 0 ||
            out.empty())
            return std::nullopt;
        return out.substr(0, out.find('\n'));
    }

    static bool waitFor(const std::function<bool()>& condition, double seconds = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }

private:
    std::vector<std::string> environment() const {
        std::vector<std::string> variables{"HOME=" + home_,
                                           "XDG_CONFIG_HOME=" + home_ + "/.config",
                                           "XDG_CACHE_HOME=" + home_ + "/.cache",
                                           "XDG_RUNTIME_DIR=" + home_ + "/runtime",
                                           "DISPLAY=" + display_,
                                           "DBUS_SESSION_BUS_ADDRESS=disabled:",
                                           "QT_QPA_PLATFORM=xcb"};
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            const std::string name = entry.substr(0, entry.find('=') + 1);
            bool replaced = false;
            for (const auto& v : variables)
                replaced = replaced || v.starts_with(name);
            if (!replaced) variables.push_back(entry);
        }
        return variables;
    }

public:
    // Starts `command` on the desktop, its output discarded; stopped with the desktop.
    pid_t spawn(const std::vector<std::string>& command, int fd3 = -1) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, fd3, 3);
        const pid_t pid = launch(command, actions);
        posix_spawn_file_actions_destroy(&actions);
        if (pid > 0) started_.push_back(pid);
        return pid;
    }

    // Runs `command` to its end; its exit code, -1 when it did not run or was killed.
    int run(const std::vector<std::string>& command, std::string* output = nullptr) const {
        int fds[2] = {-1, -1};
        if (output && pipe2(fds, O_CLOEXEC) != 0) return -1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (output)
            posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        else
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const pid_t pid = launch(command, actions);
        posix_spawn_file_actions_destroy(&actions);
        if (output) {
            close(fds[1]);
            char chunk[4096];
            for (ssize_t got; (got = read(fds[0], chunk, sizeof chunk)) > 0;)
                output->append(chunk, size_t(got));
            close(fds[0]);
        }
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t launch(const std::vector<std::string>& command,
                 const posix_spawn_file_actions_t& actions) const {
        std::vector<std::string> texts = command, variables = environment();
        std::vector<char*> argv, envp;
        for (auto& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        for (auto& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) return -1;
        return pid;
    }

public:
    // Stops a program started here: SIGTERM, then SIGKILL after a second.
    static void stop(pid_t pid) {
        kill(pid, SIGTERM);
        for (int i = 0; i < 50; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

private:
    std::string home_;
    std::string display_;
    std::vector<pid_t> started_;
    pid_t tarnwick_ = -1;
};

} // namespace tarnwick::bench
