#pragma once

// A desktop of the test's own for the tray application: Xvfb with openbox (XSession), a
// private session bus (PrivateBus) with the accessibility bus on it and no StatusNotifier
// watcher (so Qt embeds its tray icon by XEmbed), tint2 as the tray host at the top of the screen,
// and a home, configuration and runtime folder in a temporary folder. Everything stops with it.
#include "tests/e2e/XWindows.hpp"
#include "tests/support/PrivateBus.hpp"
#include "tests/support/RecordingBrowser.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/terminal/DesktopSession.hpp"

#include <QPoint>

#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarnwick::testing {

class TrayDesktop {
public:
    static constexpr const char* atSpiLauncher = "/usr/libexec/at-spi-bus-launcher";

    // What is missing for it to run, or empty.
    static std::string missing() {
        std::string missing;
        for (const char* tool : {"Xvfb", "openbox", "tint2", "xdotool", "xprop", "dbus-daemon"})
            if (!program::findOnPath(tool)) missing += std::string(tool) + " ";
        if (::access(atSpiLauncher, X_OK) != 0) missing += "at-spi-bus-launcher ";
        if (runToEnd({"/usr/bin/python3", "-c", "import pyatspi"}, {.errors = Errors::quiet})
                .exitCode() != 0)
            missing += "python3-pyatspi ";
        return missing;
    }

    TrayDesktop() : browser_(home_), x_(std::make_unique<XSession>()) {
        problem_ = "the X server did not start";
        if (!x_->ready()) return;
        windows_ = std::make_unique<XWindows>(x_->display());
        for (const char* folder : {".config", ".cache", ".local/share", "runtime"})
            std::filesystem::create_directories(home_.path() / folder);
        ::chmod((home_.str() + "/runtime").c_str(), 0700);

        bus_ = std::make_unique<PrivateBus>(withEnvironment(desktopProgram(home_.str())));
        busAddress_ = bus_->address();
        problem_ = "the session bus did not start";
        if (busAddress_.empty()) return;
        accessibility_ = std::make_unique<TestProcess>(
            std::vector<std::string>{atSpiLauncher, "--launch-immediately"},
            withEnvironment(desktopProgram(home_.str())));

        tint2_ = std::make_unique<TestProcess>(
            std::vector<std::string>{*program::findOnPath("tint2"), "-c",
                                     TARNWICK_SOURCE_DIR "/tests/e2e/tint2rc"},
            withEnvironment(desktopProgram(home_.str()), {"DBUS_SESSION_BUS_ADDRESS=disabled:"}));
        problem_ = "tint2 took no tray selection";
        // A loaded machine (a sanitizer build beside other builds) starts it in well over 10 s.
        ready_ = eventually(
            [this] { return windows_->selectionOwner("_NET_SYSTEM_TRAY_S0").has_value(); },
            XSession::kStartLimit);
    }

    ~TrayDesktop() {
        tint2_.reset();
        accessibility_.reset();
        bus_.reset();
        windows_.reset();
        x_.reset();
    }

    bool ready() const { return ready_; }
    // What did not start, while not ready.
    std::string problem() const { return ready_ ? std::string() : problem_; }
    const TempDir& home() const { return home_; }
    const RecordingBrowser& browser() const { return browser_; }
    XWindows& windows() { return *windows_; }
    const std::string& display() const { return x_->display(); }

    // The environment of a program of this desktop: its home, its display, its session bus
    // (with Qt's accessibility bridge on) and the recording browser; `extra` entries win.
    std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const {
        std::vector<std::string> variables = extra;
        for (std::string variable :
             {"HOME=" + home_.str(), "XDG_CONFIG_HOME=" + home_.str() + "/.config",
              "XDG_CACHE_HOME=" + home_.str() + "/.cache",
              "XDG_DATA_HOME=" + home_.str() + "/.local/share",
              "XDG_RUNTIME_DIR=" + home_.str() + "/runtime", "DISPLAY=" + x_->display(),
              "DBUS_SESSION_BUS_ADDRESS=" + busAddress_, std::string("QT_QPA_PLATFORM=xcb"),
              std::string("QT_QPA_PLATFORMTHEME="), std::string("QT_STYLE_OVERRIDE="),
              std::string("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"), std::string("QT_ACCESSIBILITY=1"),
              std::string("XDG_CURRENT_DESKTOP="), std::string("XDG_SESSION_TYPE=x11"),
              std::string("WAYLAND_DISPLAY=")}) {
            const auto name = variable.substr(0, variable.find('=') + 1);
            bool overridden = false;
            for (const auto& given : extra)
                overridden = overridden || given.starts_with(name);
            if (!overridden) variables.push_back(std::move(variable));
        }
        return variables;
    }

    // Runs xdotool with `arguments` on this desktop; whether it succeeded.
    bool xdotool(const std::vector<std::string>& arguments) const {
        std::vector<std::string> argv{*program::findOnPath("xdotool")};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return runToEnd(argv, {.environment = environment(), .errors = Errors::quiet}).exitCode() ==
               0;
    }
    // xdotool's synchronous move waits for a motion event, which never comes when the pointer
    // is already there: such a move is left out.
    bool movePointer(const QPoint& at) {
        if (pointer_ == at) return true;
        pointer_ = at;
        return xdotool({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y())});
    }
    bool click(const QPoint& at) { return movePointer(at) && xdotool({"click", "1"}); }

private:
    ProcessOptions withEnvironment(ProcessOptions options,
                                   const std::vector<std::string>& extra = {}) const {
        options.environment = environment(extra);
        return options;
    }

    TempDir home_;
    // Before the X session: it clears DISPLAY, which the session then sets.
    RecordingBrowser browser_;
    std::unique_ptr<XSession> x_;
    std::unique_ptr<XWindows> windows_;
    std::unique_ptr<PrivateBus> bus_;
    std::string busAddress_;
    std::unique_ptr<TestProcess> accessibility_;
    std::unique_ptr<TestProcess> tint2_;
    std::optional<QPoint> pointer_;
    bool ready_ = false;
    std::string problem_;
};

} // namespace tarnwick::testing
