#pragma once

// Real processes for the desktop tests: programs in sessions of their own, and an X server
// with a window manager. Each is stopped when it goes out of scope, so a failing test leaves
// nothing behind.
#include "base/ProgramRunner.hpp"
#include "tests/support/Eventually.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestProcess.hpp"

#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace tarnwick::testing {

// A program of the desktop tests: in its own session (no controlling terminal, and its own
// process group to stop), quiet, and asked to end with SIGTERM before it is killed.
inline ProcessOptions desktopProgram(const std::string& directory = {}, int reportFd = -1) {
    return {.directory = directory,
            .newSession = true,
            .errors = Errors::quiet,
            .fd3 = reportFd,
            .termGraceSeconds = 3};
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
    // How long a loaded machine may take to start a server; a quick one does not wait it out.
    static constexpr std::chrono::seconds kStartLimit{60};

    static bool available() {
        return program::findOnPath("Xvfb") && program::findOnPath("openbox");
    }

    XSession() {
        // Under load a window manager was seen to end at once and a query of the server never
        // to return: such a pair is replaced by a fresh one.
        for (int attempt = 0; attempt < 3 && !managed_; ++attempt)
            start();
    }
    ~XSession() {
        windowManager_.reset();
        server_.reset();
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
    void start() {
        windowManager_.reset();
        server_.reset();
        display_.clear();
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        server_ = std::make_unique<TestProcess>(
            std::vector<std::string>{*program::findOnPath("Xvfb"), "-displayfd", "3", "-nolisten",
                                     "tcp", "-screen", "0", "1024x768x24"},
            desktopProgram({}, fds[1]));
        close(fds[1]);
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        while (poll(&ready, 1, int(std::chrono::milliseconds(kStartLimit).count())) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) return;
        display_ = ":" + number;
        environment_.set("DISPLAY", display_).set("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        windowManager_ = std::make_unique<TestProcess>(
            std::vector<std::string>{*program::findOnPath("openbox"), "--sm-disable"},
            desktopProgram());
        // Each query bounded, and no waiting on a window manager that has ended.
        eventually(
            [this] {
                if (!windowManager_->isRunning()) return true;
                const auto out = program::capture(*program::findOnPath("timeout"),
                                                  {"10", *program::findOnPath("xprop"), "-display",
                                                   display_, "-root", "_NET_SUPPORTING_WM_CHECK"});
                managed_ = out && out->find("window id") != std::string::npos;
                return managed_;
            },
            kStartLimit);
        managed_ = managed_ && windowManager_->isRunning();
    }

    ScopedEnvironment environment_; // restored once both programs have ended
    std::unique_ptr<TestProcess> server_;
    std::unique_ptr<TestProcess> windowManager_;
    std::string display_;
    bool managed_ = false; // the window manager runs and has said so on the root window
};

} // namespace tarnwick::testing
