#pragma once

// Plasma 5.27 on Wayland, headless: kwin_wayland on a virtual 1600 x 1000 output with its
// Xwayland, and plasmashell (the panel with the StatusNotifier host) started when the test
// says, so that it can come after the program under test as it does at login. The bus starts
// KDE's services (kded5 with the StatusNotifier watcher, kglobalaccel, the desktop portal) on
// demand, as in a real session.
#include "tests/desktop/HeadlessSession.hpp"
#include "tests/desktop/SessionBus.hpp"

#include <filesystem>
#include <sstream>

namespace tarnwick::testing {

class PlasmaWaylandSession : public HeadlessSession {
public:
    static constexpr int kWidth = 1600;
    static constexpr int kHeight = 1000;

    static std::string missing() {
        return HeadlessSession::missing({"kwin_wayland", "plasmashell", "kded5", "Xwayland",
                                         "dbus-daemon", "dbus-update-activation-environment",
                                         "spectacle"});
    }

    PlasmaWaylandSession() : HeadlessSession({.user = std::nullopt, .activation = true}) {
        if (!busReady()) return;
        setVariable("XDG_CURRENT_DESKTOP", "KDE");
        setVariable("XDG_SESSION_TYPE", "wayland");
        setVariable("XDG_SESSION_DESKTOP", "KDE");
        setVariable("KDE_FULL_SESSION", "true");
        setVariable("KDE_SESSION_VERSION", "5");
        // kwin_wayland carries a file capability that a container may not grant, which makes
        // exec fail; a copy without it runs the same.
        const std::string kwin = home().str() + "/kwin_wayland";
        std::error_code error;
        std::filesystem::copy_file(*program::findOnPath("kwin_wayland"), kwin, error);
        if (error) return;
        const std::string socket = "wayland-tarnwick-" + std::to_string(::getpid());
        start("kwin",
              {kwin, "--virtual", "--width", std::to_string(kWidth), "--height",
               std::to_string(kHeight), "--socket", socket, "--xwayland", "--no-lockscreen"});
        if (!eventually([&] { return std::filesystem::exists(runtime() + "/" + socket); },
                        std::chrono::seconds(30)))
            return;
        setVariable("WAYLAND_DISPLAY", socket);
        // KWin picks Xwayland's display number itself.
        std::optional<std::string> display;
        if (!eventually([&] { return (display = xwaylandDisplay()).has_value(); },
                        std::chrono::seconds(30)))
            return;
        setVariable("DISPLAY", *display);
        bus_ = std::make_unique<SessionBus>(busAddress());
        ready_ = updateActivationEnvironment(
                     {"WAYLAND_DISPLAY", "DISPLAY", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE",
                      "XDG_SESSION_DESKTOP", "KDE_FULL_SESSION", "KDE_SESSION_VERSION",
                      "XDG_RUNTIME_DIR", "HOME", "QT_QPA_PLATFORM=wayland"}) &&
                 eventually([&] { return bus_->hasOwner(QStringLiteral("org.kde.KWin")); },
                            std::chrono::seconds(30));
    }

    bool ready() const { return ready_; }
    SessionBus& bus() { return *bus_; }
    const std::string& display() const { return *variable("DISPLAY"); }

    // plasmashell, once its StatusNotifier host is registered with the watcher.
    bool startShell() {
        start("plasmashell", {"plasmashell"}, {"QT_QPA_PLATFORM=wayland"});
        return eventually([&] { return bus_->statusNotifierHostRegistered(); },
                          std::chrono::seconds(60));
    }
    void stopShell() { stop("plasmashell"); }

    // The whole screen, by Spectacle through KWin.
    bool screenshot(const std::string& file) {
        return run({"spectacle", "--background", "--nonotify", "--fullscreen", "--output", file},
                   {"QT_QPA_PLATFORM=wayland"})
                       .exitCode() == 0 &&
               std::filesystem::exists(file);
    }

    // KWin's windows as "caption|class|x,y widthxheight|skipTaskbar|keepAbove" lines, by a
    // script run inside KWin (its print() lines land in KWin's log).
    std::vector<std::string> windows() {
        const std::string tag = "tarnwick-windows-" + std::to_string(++scripts_);
        const std::string script = home().write(
            tag + ".js",
            "var cs = workspace.clientList(); for (var i = 0; i < cs.length; i++) { var c = "
            "cs[i]; print('" +
                tag +
                " ' + c.caption + '|' + c.resourceClass + '|' + c.geometry.x + ',' + "
                "c.geometry.y + ' ' + c.geometry.width + 'x' + c.geometry.height + '|' + "
                "c.skipTaskbar + '|' + c.keepAbove + '|'); }\n");
        const QString kwin = QStringLiteral("org.kde.KWin");
        const QString scripting = QStringLiteral("org.kde.kwin.Scripting");
        bus_->call(kwin, QStringLiteral("/Scripting"), scripting, QStringLiteral("loadScript"),
                   {QString::fromStdString(script), QString::fromStdString(tag)});
        bus_->call(kwin, QStringLiteral("/Scripting"), scripting, QStringLiteral("start"));
        std::vector<std::string> lines;
        // The script has run when its lines, or at least the end of its run, reached the log.
        eventually(
            [&] {
                lines.clear();
                std::istringstream text(log("kwin"));
                for (std::string line; std::getline(text, line);)
                    if (const auto at = line.find(tag + " "); at != std::string::npos)
                        lines.push_back(line.substr(at + tag.size() + 1));
                return !lines.empty();
            },
            std::chrono::seconds(5));
        bus_->call(kwin, QStringLiteral("/Scripting"), scripting, QStringLiteral("unloadScript"),
                   {QString::fromStdString(tag)});
        return lines;
    }

private:
    std::unique_ptr<SessionBus> bus_;
    bool ready_ = false;
    int scripts_ = 0;
};

} // namespace tarnwick::testing
