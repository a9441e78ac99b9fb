/*
 * Brings up the whole desktop in the constructor, then offers its bus, window list and
 * screenshots. Each wait there is for something the next step needs: the private system bus, the
 * Shell's Wayland socket, then its answers on the session bus. If one runs out, the constructor
 * returns without throwing and ready() stays false. Tests must therefore ask ready() before bus(),
 * windows() or screenshot(), which all go through a pointer that is null until the socket has
 * appeared.
 */
#pragma once

// GNOME Shell 43 on Wayland, headless on one virtual 1600 x 1000 monitor, without a tray
// (as GNOME ships), or with the AppIndicator extension (the StatusNotifier host GNOME users
// add). The Shell asks login1 on the system bus: a private stand-in bus serves as that. It
// leaves the Overview it starts in, as a user would.
#include "tests/desktop/HeadlessSession.hpp"
#include "tests/desktop/SessionBus.hpp"

#include <QDBusArgument>
#include <QVariantMap>

#include <filesystem>

namespace tarnwick::testing {

class GnomeSession : public HeadlessSession {
public:
    static constexpr int kWidth = 1600;
    static constexpr int kHeight = 1000;
    static constexpr const char* kAppIndicator = "ubuntu-appindicators@ubuntu.com";

    static std::string missing(bool appIndicator = false) {
        auto missing = HeadlessSession::missing({"gnome-shell", "dbus-daemon", "gsettings"});
        // Only the system-wide folder counts. The name is added with a space behind it, so that it
        // can stand in a list or before more text; an empty result means nothing is missing.
        if (appIndicator && !std::filesystem::exists(
                                std::string("/usr/share/gnome-shell/extensions/") + kAppIndicator))
            missing += "gnome-shell-extension-appindicator ";
        return missing;
    }

    // `applications`: desktop entries the user has installed before logging in.
    explicit GnomeSession(bool appIndicator = false,
                          const std::vector<std::string>& applications = {})
        : HeadlessSession({.user = std::nullopt, .activation = true}) {
        if (!busReady()) return;
        // This file is the daemon's whole configuration, so connecting, sending and owning names
        // each need their allow rule here.
        const std::string systemConfig = home().write(
            "system-bus.conf",
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
            "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig>"
            "<type>system</type><listen>unix:path=" +
                runtime() +
                "/system-bus</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                "<allow user=\"*\"/><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        start("system-bus",
              {"dbus-daemon", "--config-file=" + systemConfig, "--nofork", "--nopidfile"});
        if (!eventually([&] { return std::filesystem::exists(runtime() + "/system-bus"); })) return;
        // Set before the Shell starts, since a process gets its environment at its start.
        setVariable("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + runtime() + "/system-bus");
        setVariable("XDG_CURRENT_DESKTOP", "GNOME");
        setVariable("XDG_SESSION_TYPE", "wayland");
        setVariable("XDG_SESSION_DESKTOP", "gnome");
        // The process id keeps tests that run at once apart: process 4242 uses
        // wayland-tarnwick-4242.
        const std::string socket = "wayland-tarnwick-" + std::to_string(::getpid());
        // WAYLAND_DISPLAY is announced before its socket exists, so that services activated while
        // the Shell comes up already have the name.
        if (!updateActivationEnvironment({"XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE",
                                          "XDG_SESSION_DESKTOP", "WAYLAND_DISPLAY=" + socket,
                                          "XDG_RUNTIME_DIR", "HOME"}))
            return;
        // The Shell finds these settings when it starts. The first value is a whole list in
        // GVariant text and replaces the one before; if the extension does not come up, the last
        // wait below fails.
        if (appIndicator) {
            run({"gsettings", "set", "org.gnome.shell", "enabled-extensions",
                 std::string("['") + kAppIndicator + "']"});
            run({"gsettings", "set", "org.gnome.shell", "disable-user-extensions", "false"});
        }
        for (const auto& entry : applications)
            installApplication(entry);
        start("gnome-shell",
              {"gnome-shell", "--headless", "--wayland", "--wayland-display=" + socket,
               "--virtual-monitor", std::to_string(kWidth) + "x" + std::to_string(kHeight)});
        if (!eventually([&] { return std::filesystem::exists(runtime() + "/" + socket); },
                        std::chrono::seconds(60)))
            return;
        // Set only now, so that the Shell was not started with the name of its own socket as a
        // display to connect to.
        setVariable("WAYLAND_DISPLAY", socket);
        bus_ = std::make_unique<SessionBus>(busAddress());
        // The Shell answers its introspection and screenshots only to callers that own a name
        // it trusts.
        bus_->own(QStringLiteral("org.freedesktop.impl.portal.desktop.gtk"));
        bus_->own(QStringLiteral("org.gnome.Screenshot"));
        ready_ = eventually([&] { return windowsReply().has_value(); }, std::chrono::seconds(60)) &&
                 leaveOverview();
        if (ready_ && appIndicator)
            ready_ = eventually([&] { return bus_->statusNotifierHostRegistered(); },
                                std::chrono::seconds(30));
    }

    bool ready() const { return ready_; }
    SessionBus& bus() { return *bus_; }

private:
    // Gives the session's user a desktop entry, as ./scripts/run does for the build's program.
    void installApplication(const std::string& entry) {
        const auto folder = home().path() / ".local/share/applications";
        std::filesystem::create_directories(folder);
        std::error_code error;
        std::filesystem::copy_file(entry, folder / std::filesystem::path(entry).filename(),
                                   std::filesystem::copy_options::overwrite_existing, error);
    }

public:
    // A property the Shell leaves out of its reply shows as an empty text, 0 or false.
    struct Window {
        std::string title;
        std::string appId;
        std::string wmClass;
        int width = 0, height = 0;
        bool hidden = false;
    };
    // Empty both when there are no windows and when the Shell gave no usable reply.
    std::vector<Window> windows() {
        std::vector<Window> found;
        const auto reply = windowsReply();
        if (!reply) return found;
        // The reply maps window ids to property maps and is read strictly in order, so the id is
        // taken out though unused. const matters: on a non-const QDBusArgument, beginMapEntry() is
        // the overload for writing.
        const QDBusArgument argument = reply->value<QDBusArgument>();
        argument.beginMap();
        while (!argument.atEnd()) {
            quint64 id = 0;
            QVariantMap properties;
            argument.beginMapEntry();
            argument >> id >> properties;
            argument.endMapEntry();
            found.push_back({properties.value("title").toString().toStdString(),
                             properties.value("app-id").toString().toStdString(),
                             properties.value("wm-class").toString().toStdString(),
                             int(properties.value("width").toUInt()),
                             int(properties.value("height").toUInt()),
                             properties.value("is-hidden").toBool()});
        }
        argument.endMap();
        return found;
    }

    // The Shell writes the file, not this process, so the path should be absolute. The two false
    // values leave out the cursor and the flash.
    bool screenshot(const std::string& file) {
        const auto reply =
            bus_->call(QStringLiteral("org.gnome.Shell.Screenshot"),
                       QStringLiteral("/org/gnome/Shell/Screenshot"),
                       QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("Screenshot"),
                       {false, false, QString::fromStdString(file)});
        return reply.type() == QDBusMessage::ReplyMessage && std::filesystem::exists(file);
    }

private:
    // The Shell ends its start in the Overview: once it is there, out of it, as Escape would.
    bool leaveOverview() {
        const QString shell = QStringLiteral("org.gnome.Shell");
        const QString path = QStringLiteral("/org/gnome/Shell");
        // A failed read gives no value, and the two waits below fill it in oppositely: false while
        // waiting for the Overview to open, true while waiting for it to close. A missing answer
        // thus never counts as a step done.
        auto overview = [&] {
            return bus_->property(shell, path, shell, QStringLiteral("OverviewActive"));
        };
        if (!eventually([&] { return overview().value_or(false).toBool(); },
                        std::chrono::seconds(30)))
            return false;
        // Set takes its value as a D-Bus variant; without QDBusVariant a plain boolean would be
        // sent and the signature would not match.
        bus_->call(
            shell, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
            {shell, QStringLiteral("OverviewActive"), QVariant::fromValue(QDBusVariant(false))});
        return eventually([&] { return !overview().value_or(true).toBool(); },
                          std::chrono::seconds(10));
    }

    // An error reply gives nullopt as well, so the constructor can poll this until the Shell is up
    // and accepts the caller.
    std::optional<QVariant> windowsReply() {
        const auto reply =
            bus_->call(QStringLiteral("org.gnome.Shell.Introspect"),
                       QStringLiteral("/org/gnome/Shell/Introspect"),
                       QStringLiteral("org.gnome.Shell.Introspect"), QStringLiteral("GetWindows"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        return reply.arguments().first();
    }

    // Destroyed before the HeadlessSession base, as members of a derived class are.
    std::unique_ptr<SessionBus> bus_;
    bool ready_ = false;
};

} // namespace tarnwick::testing
