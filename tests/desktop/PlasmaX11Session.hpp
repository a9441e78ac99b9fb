/*
 * Builds a throwaway X11 desktop inside the constructor, where each step needs the one before it:
 * the session's own bus, then an X server whose number becomes DISPLAY, then the window manager
 * with its blur effect loaded. A step that fails returns early, so ready() is what tells a caller
 * that the whole chain worked. The shell is left out of this and comes with startShell(), which
 * lets a test start its program before or after the tray exists.
 */
#pragma once

// Plasma 5.27 on X11, headless: Xvfb on a display it picks, kwin_x11 compositing on it, and
// plasmashell (the panel with the StatusNotifier host) when the test says.
#include "tests/desktop/HeadlessSession.hpp"
#include "tests/desktop/SessionBus.hpp"

namespace tarnwick::testing {

class PlasmaX11Session : public HeadlessSession {
public:
    static constexpr int kWidth = 1600;
    static constexpr int kHeight = 1000;

    static std::string missing() {
        return HeadlessSession::missing({"Xvfb", "kwin_x11", "plasmashell", "kded5", "dbus-daemon",
                                         "dbus-update-activation-environment", "spectacle"});
    }

    PlasmaX11Session() : HeadlessSession({.user = std::nullopt, .activation = true}) {
        if (!busReady() || !startX()) return;
        setVariable("XDG_CURRENT_DESKTOP", "KDE");
        setVariable("XDG_SESSION_TYPE", "x11");
        setVariable("KDE_FULL_SESSION", "true");
        setVariable("KDE_SESSION_VERSION", "5");
        // This connection belongs to the test process. The waits below use it to see when KWin has
        // arrived and to talk to it.
        bus_ = std::make_unique<SessionBus>(busAddress());
        if (!updateActivationEnvironment({"DISPLAY", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE",
                                          "KDE_FULL_SESSION", "KDE_SESSION_VERSION",
                                          "XDG_RUNTIME_DIR", "HOME", "QT_QPA_PLATFORM=xcb"}))
            return;
        start("kwin", {"kwin_x11"}, {"QT_QPA_PLATFORM=xcb"});
        const QString kwin = QStringLiteral("org.kde.KWin");
        // A started process is not yet on the bus, so wait for KWin's name before sending calls to
        // it.
        if (!eventually([&] { return bus_->hasOwner(kwin); }, std::chrono::seconds(30))) return;
        // KWin leaves the blur off on a software renderer (as here); a user's GPU has it on.
        const QString effects = QStringLiteral("org.kde.kwin.Effects");
        // Success needs a normal reply whose first argument is true. An error reply, or one
        // without arguments, counts as "not yet" and the call is made again, so ready_ also
        // promises that blur is loaded.
        ready_ = eventually(
            [&] {
                const auto loaded =
                    bus_->call(kwin, QStringLiteral("/Effects"), effects,
                               QStringLiteral("loadEffect"), {QStringLiteral("blur")});
                return loaded.type() == QDBusMessage::ReplyMessage &&
                       loaded.arguments().value(0).toBool();
            },
            std::chrono::seconds(30));
    }

    ~PlasmaX11Session() override {
        // Its clients go first, then the X server.
        stop("plasmashell");
        stop("kwin");
        // Left to the language, the members would be destroyed before the base class, so the X
        // server would go first. The explicit stops above prevent that.
        xServer_.reset();
    }

    bool ready() const { return ready_; }
    // Valid only once the constructor got as far as connecting; after an earlier return bus_ is
    // null. Check ready() first.
    SessionBus& bus() { return *bus_; }
    const std::string& display() const { return display_; }

    // Waits for a registered StatusNotifier host, not just for a running process, because an icon
    // has nowhere to go until then. Needs a ready session, as it polls through bus_.
    bool startShell() {
        start("plasmashell", {"plasmashell"}, {"QT_QPA_PLATFORM=xcb"});
        return eventually([&] { return bus_->statusNotifierHostRegistered(); },
                          std::chrono::seconds(60));
    }

    // The whole screen as composited, by Spectacle (a capture of the root window would miss
    // every window KWin redirects).
    bool screenshot(const std::string& file) {
        return run({"spectacle", "--background", "--nonotify", "--fullscreen", "--output", file},
                   {"QT_QPA_PLATFORM=xcb"})
                       .exitCode() == 0 &&
               std::filesystem::exists(file);
    }

private:
    // The server picks a free display itself and reports the number through a pipe, so sessions
    // need not agree on one. The lookup of Xvfb is dereferenced unchecked: missing() must have
    // found it before a session is constructed.
    bool startX() {
        int fds[2];
        // Close-on-exec keeps both ends out of other child processes; the server is handed the
        // write end as its descriptor 3, which matches "-displayfd 3".
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        xServer_ = std::make_unique<TestProcess>(
            std::vector<std::string>{
                *program::findOnPath("Xvfb"), "-displayfd", "3", "-nolisten", "tcp", "-screen", "0",
                std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24"},
            ProcessOptions{
                .newSession = true, .errors = Errors::quiet, .fd3 = fds[1], .termGraceSeconds = 3});
        ::close(fds[1]);
        std::string number;
        pollfd readable{fds[0], POLLIN, 0};
        // Reads byte by byte up to the newline: "9", "9", "\n" gives number "99" and display
        // ":99". The 10 s limit is per byte. Since our copy of the write end is closed by now, a
        // server that dies early shows up as end of file and ends the loop at once.
        while (::poll(&readable, 1, 10000) > 0) {
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) return false;
        display_ = ":" + number;
        setVariable("DISPLAY", display_);
        return true;
    }

    std::unique_ptr<TestProcess> xServer_;
    std::string display_;
    std::unique_ptr<SessionBus> bus_;
    bool ready_ = false;
};

} // namespace tarnwick::testing
