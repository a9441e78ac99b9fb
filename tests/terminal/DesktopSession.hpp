#pragma once

// Real processes for the desktop tests: a program started in its own session (and
// optionally its own directory), and an X server with a window manager. Each is stopped
// when it goes out of scope, so a failing test leaves nothing behind.
#include "discovery/ProgramRunner.hpp"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tarnwick::testing {

// Polls `condition` until it holds or `limit` has passed; a slow machine only waits longer.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return true;
}

class Spawned {
public:
    // `reportFd`: a descriptor the child sees as its fd 3.
    Spawned(const std::string& path, const std::vector<std::string>& arguments,
            const std::optional<std::string>& directory = std::nullopt, int reportFd = -1) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (reportFd >= 0) posix_spawn_file_actions_adddup2(&actions, reportFd, 3);
        if (directory) posix_spawn_file_actions_addchdir_np(&actions, directory->c_str());
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // Its own session: no controlling terminal, and its own process group to stop.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        std::vector<std::string> texts{path};
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ) == 0)
            pid_ = pid;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Spawned() {
        if (pid_ <= 0) return;
        kill(-pid_, SIGTERM);
        kill(pid_, SIGTERM);
        const bool ended = eventually([&] { return waitpid(pid_, nullptr, WNOHANG) != 0; },
                                      std::chrono::seconds(3));
        if (!ended) {
            kill(-pid_, SIGKILL);
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Spawned(const Spawned&) = delete;
    Spawned& operator=(const Spawned&) = delete;

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// Whole-file reads and writes through close-on-exec descriptors, since the tests start
// programs from several threads.
inline std::optional<std::string> readFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
}

inline bool writeFile(const std::string& path, const std::string& text, mode_t mode = 0600) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written;
}

inline std::vector<int32_t> childrenOf(int32_t pid) {
    const std::string self = std::to_string(pid);
    std::istringstream list(readFile("/proc/" + self + "/task/" + self + "/children").value_or(""));
    std::vector<int32_t> children;
    for (int32_t child = 0; list >> child;)
        children.push_back(child);
    return children;
}

// Xvfb on a display it picks itself, with openbox managing it.
class XSession {
public:
    static bool available() {
        return program::findOnPath("Xvfb") && program::findOnPath("openbox");
    }

    XSession() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        server_ = std::make_unique<Spawned>(*program::findOnPath("Xvfb"),
                                            std::vector<std::string>{"-displayfd", "3", "-nolisten",
                                                                     "tcp", "-screen", "0",
                                                                     "1024x768x24"},
                                            std::nullopt, fds[1]);
        close(fds[1]);
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        while (poll(&ready, 1, 10000) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) return;
        display_ = ":" + number;
        setenv("DISPLAY", display_.c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        windowManager_ = std::make_unique<Spawned>(*program::findOnPath("openbox"),
                                                   std::vector<std::string>{"--sm-disable"});
        eventually([] {
            const auto out = program::capture(*program::findOnPath("xprop"),
                                              {"-root", "_NET_SUPPORTING_WM_CHECK"});
            return out && out->find("window id") != std::string::npos;
        });
    }
    ~XSession() {
        windowManager_.reset();
        server_.reset();
        unsetenv("DISPLAY");
    }

    const std::string& display() const { return display_; }
    bool ready() const { return !display_.empty(); }

    // The process owning the active window, as xdotool sees it.
    static std::optional<int32_t> activeWindowPid() {
        const auto xdotool = program::findOnPath("xdotool");
        if (!xdotool) return std::nullopt;
        const auto out = program::capture(*xdotool, {"getactivewindow", "getwindowpid"});
        if (!out || out->empty()) return std::nullopt;
        try {
            return std::stoi(*out);
        } catch (...) {
            return std::nullopt;
        }
    }

private:
    std::unique_ptr<Spawned> server_;
    std::unique_ptr<Spawned> windowManager_;
    std::string display_;
};

} // namespace tarnwick::testing
