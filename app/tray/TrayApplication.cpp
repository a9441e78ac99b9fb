#include "app/tray/TrayApplication.hpp"

#include "app/tray/AppDelegate.hpp"
#include "app/tray/GlobalHotKey.hpp"
#include "app/tray/QtDesktop.hpp"
#include "app/tray/SignalQuit.hpp"
#include "app/tray/SingleInstance.hpp"
#include "app/tray/TrayBadge.hpp"
#include "app/tray/linux/DBusNotifier.hpp"
#include "app/tray/linux/DesktopSearchService.hpp"
#include "app/tray/linux/PortalHotKeyBackend.hpp"
#include "app/tray/linux/PortalRegistry.hpp"
#include "app/tray/linux/X11HotKeyBackend.hpp"
#include "app/tray/linux/X11KeyLayout.hpp"
#include "base/AppId.hpp"
#include "base/Environment.hpp"
#include "base/SystemLog.hpp"
#include "base/TrayClient.hpp"
#include "state/ServerNotifications.hpp"
#include "state/SystemDependencies.hpp"
#include "state/linux/TmuxPaneReader.hpp"
#include "ui/format/RowFormat.hpp"

#include <QApplication>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

namespace tarnwick::tray {

namespace {

// Through XWayland where a Wayland session offers it: only an X11 window can be placed under
// the icon and kept on top. QT_QPA_PLATFORM still chooses.
bool usesX11() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty()) return environmentHas("DISPLAY") || !environmentHas("WAYLAND_DISPLAY");
    return platform.startsWith("xcb");
}

// The portal on a Wayland session that offers it; else a grab on the X server, which fails
// with a logged status where there is none, and Settings says how to do without.
std::unique_ptr<HotKeyBackend> hotKeyBackend() {
    if (environmentHas("WAYLAND_DISPLAY")) {
        if (PortalHotKeyBackend::isAvailable(QDBusConnection::sessionBus()))
            return std::make_unique<PortalHotKeyBackend>();
        systemLog("Global hotkey: the desktop portal offers no GlobalShortcuts on this Wayland "
                  "session; bind `tarnwick toggle` in the desktop's keyboard settings instead");
        // A grab through XWayland would see keys only while one of its windows has the focus.
        return std::make_unique<X11HotKeyBackend>(nullptr);
    }
    return X11HotKeyBackend::forApplication();
}

} // namespace

std::optional<std::string> displayProblem(bool tryConnecting) {
    constexpr const char* hint = "; `tarnwick list` prints the listening processes instead";
    if (!displayIsNamed() && !environmentHas("QT_QPA_PLATFORM"))
        return std::string("tarnwick: no graphical display (neither DISPLAY nor "
                           "WAYLAND_DISPLAY is set)") +
               hint;
    if (tryConnecting && environmentHas("DISPLAY") && usesX11()) {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        const bool failed = xcb_connection_has_error(connection) != 0;
        xcb_disconnect(connection);
        if (failed)
            return std::string("tarnwick: cannot connect to the display ") +
                   std::getenv("DISPLAY") + hint;
    }
    return std::nullopt;
}

namespace {

// Hands the start over to the running instance, or claims the name for this one. A start
// that meets another's lock waits for it to listen (it binds right after the lock), so of
// simultaneous starts exactly one goes on. Exit status, or none to go on as the tray.
std::optional<int> settleInstance(const QString& name,
                                  std::optional<SingleInstance::Claim>& claim) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (true) {
        if (traysocket::askToOpen(name.toStdString())) return 0;
        int error = 0;
        claim = SingleInstance::claim(name, error);
        if (claim) return std::nullopt;
        if (error != 0) {
            std::cerr << "tarnwick: cannot listen on " << name.toStdString() << ": "
                      << std::strerror(error) << "; a second start will not find this one\n";
            return std::nullopt;
        }
        if (Clock::now() > deadline) {
            std::cerr << "tarnwick: another tarnwick holds " << name.toStdString()
                      << ".lock but does not answer\n";
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

int runTray(int argc, char** argv, bool autostarted) {
    if (const auto problem = displayProblem(false)) {
        std::cerr << *problem << '\n';
        return 1;
    }
    // A running instance takes the request without a display of ours.
    QString folderProblem;
    const QString instanceName = SingleInstance::serverNameForThisSession(&folderProblem);
    if (traysocket::askToOpen(instanceName.toStdString())) return 0;
    if (const auto problem = displayProblem(true)) {
        std::cerr << *problem << '\n';
        return 1;
    }
    // Decided before anything that could write a preference exists: a second tray's failed
    // key grab would otherwise switch the user's shortcut off.
    std::optional<SingleInstance::Claim> claim;
    if (instanceName.isEmpty()) {
        systemLog("tarnwick: no private folder for the single-instance socket (" +
                  folderProblem.toStdString() + "); a second start will not find this one");
    } else if (const auto status = settleInstance(instanceName, claim)) {
        return *status;
    }

    // The program's name (which Qt would append to window titles as a display name otherwise),
    // and the app id as the desktop entry's name, the Wayland app id and the X11 instance name.
    // The platform is given as an argument rather than in the environment, which the
    // terminals and editors we start would inherit.
    QApplication::setApplicationName("tarnwick");
    QApplication::setDesktopFileName(QString::fromLatin1(appId));
    std::vector<char*> arguments(argv, argv + argc);
    char platformOption[] = "-platform", xcb[] = "xcb", nameOption[] = "-name";
    std::string x11Instance = appId;
    if (usesX11() && !environmentHas("QT_QPA_PLATFORM")) {
        arguments.push_back(platformOption);
        arguments.push_back(xcb);
    }
    if (usesX11()) {
        arguments.push_back(nameOption);
        arguments.push_back(x11Instance.data());
    }
    int argumentCount = int(arguments.size());
    arguments.push_back(nullptr);
    QApplication app(argumentCount, arguments.data());
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(appIcon());
    quitOnTerminationSignals(app);

    std::optional<SingleInstance> instance;
    if (claim) instance.emplace(instanceName, std::move(*claim));

    registerWithPortal(QDBusConnection::sessionBus(), QString::fromLatin1(appId));
    AppDelegate delegate(systemDependencies(), std::make_unique<QtDesktop>(),
                         {.autostarted = autostarted});
    delegate.setKeyLayout(keyLayoutForApplication());
    delegate.setHotKey(std::make_unique<GlobalHotKey>(hotKeyBackend()));
    if (instance) {
        QObject::connect(&*instance, &SingleInstance::openRequested, &delegate,
                         &AppDelegate::showPanel);
        QObject::connect(&*instance, &SingleInstance::toggleRequested, &delegate,
                         &AppDelegate::toggleFromShortcut);
    }
    // Not QApplication::quit: it first asks every window to close, and the panel refuses (its
    // owner hides it instead), which cancels the quit whenever the panel comes before an open
    // Settings window in Qt's unordered list of windows.
    QObject::connect(
        &delegate, &AppDelegate::quitRequested, &app, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);

    ServerNotifications notifications(delegate.viewModel(),
                                      {.notifier = std::make_shared<DBusNotifier>(),
                                       .panes = std::make_shared<TmuxPaneReader>(),
                                       .uptimeWords = formatUptime});
    if (instance)
        QObject::connect(&*instance, &SingleInstance::stoppingReported, &notifications,
                         &ServerNotifications::stoppedElsewhere);
    DesktopSearchService search(delegate.viewModel(), formatUptime,
                                {.openPanel = [&delegate] { delegate.showPanel(); }});
    search.start();
    delegate.applicationDidFinishLaunching();
    return app.exec();
}

} // namespace tarnwick::tray
