#include "app/tray/SingleInstance.hpp"
#include "app/cli/TrayStopNotice.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestProcess.hpp"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarnwick::testing {
namespace {

using tray::SingleInstance;

const std::string kTarnwick = TARNWICK_BINARY_DIR "/app/tarnwick";

TEST(SingleInstance, TheNameHoldsTheUserAndTheDisplay) {
    EXPECT_EQ(SingleInstance::serverName(1000, ":0", "/run/user/1000"),
              "/run/user/1000/tarnwick-1000-:0");
    EXPECT_EQ(SingleInstance::serverName(1000, "wayland-0", ""), "tarnwick-1000-wayland-0");
    EXPECT_EQ(SingleInstance::serverName(7, "/tmp/wl/socket", "/run"),
              "/run/tarnwick-7-_tmp_wl_socket");
}

TEST(SingleInstance, ALaterStartHandsItsRequestToTheFirst) {
    TempDir folder;
    const QString name = QString::fromStdString(folder.str() + "/instance");
    EXPECT_FALSE(SingleInstance::handOver(name, 500)) << "nobody listens yet";
    EXPECT_FALSE(SingleInstance::requestToggle(name, 500));

    SingleInstance first(name);
    ASSERT_TRUE(first.listen());
    QSignalSpy opened(&first, &SingleInstance::openRequested);
    QSignalSpy toggled(&first, &SingleInstance::toggleRequested);
    EXPECT_TRUE(SingleInstance::handOver(name));
    EXPECT_TRUE(SingleInstance::requestToggle(name));
    EXPECT_TRUE(SingleInstance::handOver(name));
    ASSERT_EVENTUALLY_EQ(opened.size(), 2);
    ASSERT_EVENTUALLY_EQ(toggled.size(), 1);

    SingleInstance second(name);
    EXPECT_FALSE(second.listen()) << "a live instance keeps its name";
    EXPECT_TRUE(SingleInstance::handOver(name));
    ASSERT_EVENTUALLY_EQ(opened.size(), 3);
}

TEST(SingleInstance, AKillTellsTheTrayWhatItStopsAndWaitsUntilItIsNoted) {
    TempDir folder;
    const QString name = QString::fromStdString(folder.str() + "/instance");
    EXPECT_FALSE(SingleInstance::tellStopping(name, {"pid:1@1"}, 500)) << "nobody listens";

    SingleInstance tray(name);
    ASSERT_TRUE(tray.listen());
    QStringList noted;
    QObject::connect(&tray, &SingleInstance::stoppingReported,
                     [&](const QStringList& keys) { noted += keys; });
    // More keys than one line takes.
    QStringList keys;
    for (int pid = 1; pid <= 40; ++pid)
        keys.push_back(QString("pid:%1@%2").arg(pid).arg(pid * 7));
    keys.push_back("container:docker/0123abcd");
    keys.push_back("pid:2@x");
    keys.push_back("open");
    // The tray answers on this thread's event loop: the command waits on another.
    std::atomic<int> answered{-1};
    std::thread command([&] { answered = SingleInstance::tellStopping(name, keys, 5000); });
    ASSERT_EVENTUALLY(answered != -1);
    command.join();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(noted, keys) << "every word arrives; the tray checks them";
}

TEST(SingleInstance, TheCommandLineFindsTheTraysSocketWhereTheTrayMadeIt) {
    const std::vector<std::vector<std::string>> sessions = {
        {"XDG_RUNTIME_DIR=/run/user/1000", "DISPLAY=:0", "WAYLAND_DISPLAY="},
        {"XDG_RUNTIME_DIR=/run/user/1000", "DISPLAY=", "WAYLAND_DISPLAY=/tmp/wl/socket"},
        {"XDG_RUNTIME_DIR=", "TMPDIR=/var/tmp", "DISPLAY=:1"},
        {"XDG_RUNTIME_DIR=", "TMPDIR=", "DISPLAY=:1"},
    };
    for (const auto& session : sessions) {
        std::vector<std::unique_ptr<ScopedEnvironment>> set;
        for (const auto& entry : session) {
            const auto equals = entry.find('=');
            set.push_back(std::make_unique<ScopedEnvironment>(entry.substr(0, equals),
                                                              entry.substr(equals + 1)));
        }
        QString expected = SingleInstance::serverNameForThisSession();
        // Qt puts a name without a folder in its temporary folder.
        if (!expected.startsWith('/')) expected = QDir::tempPath() + '/' + expected;
        EXPECT_EQ(cli::traySocketPath(), expected.toStdString()) << session[0] << session[1];
    }
}

TEST(SingleInstance, ASocketLeftByACrashIsTakenOver) {
    TempDir folder;
    const std::string path = folder.str() + "/instance";
    // What a killed instance leaves behind: the socket file, with nobody listening on it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(std::filesystem::is_socket(path));

    SingleInstance instance(QString::fromStdString(path));
    ASSERT_TRUE(instance.listen());
    QSignalSpy opened(&instance, &SingleInstance::openRequested);
    EXPECT_TRUE(SingleInstance::handOver(QString::fromStdString(path)));
    ASSERT_EVENTUALLY_EQ(opened.size(), 1);
}

// The program itself: checks that need no display of its own come before Qt starts.
TEST(SingleInstance, TheProgramHandsOverOrSaysWhyItCannotStart) {
    TempDir runtime;
    const std::string display = ":tarnwick-test-" + std::to_string(::getpid());
    const auto environment = [&](const std::string& displayValue) {
        return std::vector<std::string>{"DISPLAY=" + displayValue, "WAYLAND_DISPLAY=",
                                        "QT_QPA_PLATFORM=", "XDG_RUNTIME_DIR=" + runtime.str(),
                                        "DBUS_SESSION_BUS_ADDRESS=disabled:"};
    };

    SingleInstance first(SingleInstance::serverName(::getuid(), QString::fromStdString(display),
                                                    QString::fromStdString(runtime.str())));
    ASSERT_TRUE(first.listen());
    QSignalSpy opened(&first, &SingleInstance::openRequested);
    const auto second = runToEnd({kTarnwick}, {.environment = environment(display)});
    EXPECT_EQ(second.exitCode(), 0) << second.err;
    ASSERT_EVENTUALLY_EQ(opened.size(), 1);

    struct Case {
        std::string display;
        std::string says;
    };
    for (const auto& c : {Case{"", "no graphical display"},
                          Case{":59999", "cannot connect to the display :59999"}}) {
        const auto run = runToEnd({kTarnwick}, {.environment = environment(c.display)});
        EXPECT_EQ(run.exitCode(), 1) << c.display;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("`tarnwick list`"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(opened.size(), 1);
}

} // namespace
} // namespace tarnwick::testing
