/*
 * Checks how one tray per user and session holds a socket name, and how later starts and the
 * command line reach it there. Most tests run a SingleInstance in this process on a socket in a
 * temporary folder and send to it through the traysocket functions or a raw socket. Requests come
 * out as Qt signals once this thread's event loop runs, so results are awaited, and a client that
 * needs the tray to act meanwhile has its own thread. Other tests run the built program with a
 * chosen environment, at the end against sockets held by another user.
 */
#include "app/tray/SingleInstance.hpp"
#include "base/TrayClient.hpp"
#include "base/UniqueFd.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestProcess.hpp"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarnwick::testing {
namespace {

using tray::SingleInstance;

// What a second start and `tarnwick toggle` send.
bool handOver(const QString& name, int timeoutMs = 2000) {
    // Success means that the request was handed over, not that it was acted on: the tests get true
    // here before the tray's event loop has run, and wait for the signal afterwards.
    return traysocket::askToOpen(name.toStdString(), timeoutMs);
}
bool requestToggle(const QString& name, int timeoutMs = 2000) {
    return traysocket::askToToggle(name.toStdString(), timeoutMs);
}

const std::string kTarnwick = TARNWICK_BINARY_DIR "/app/tarnwick";

TEST(SingleInstance, TheNameHoldsTheUserAndOneSpellingOfTheSession) {
    EXPECT_EQ(SingleInstance::serverName(1000, ":0", "/run/user/1000"),
              "/run/user/1000/tarnwick-1000-:0");
    // The session key becomes part of a file name, so its slashes are turned into underscores:
    // "/tmp/wl/socket" gives "_tmp_wl_socket". Otherwise the name would point into folders that
    // need not exist.
    EXPECT_EQ(SingleInstance::serverName(7, "/tmp/wl/socket", "/run"),
              "/run/tarnwick-7-_tmp_wl_socket");
    struct Case {
        std::string display, wayland, runtime;
        std::string key;
    };
    // Different spellings of one session must give one key, or two trays could run side by side. A
    // Wayland name wins over DISPLAY. For X the screen number and a "unix" host are dropped, so
    // "unix:102.1" becomes ":102", while another host is kept. A Wayland path inside the runtime
    // folder shrinks to its last part; one elsewhere stays whole.
    for (const auto& c : std::vector<Case>{
             {":102", "", "", ":102"},
             {":102.0", "", "", ":102"},
             {"unix:102.1", "", "", ":102"},
             {"localhost:10.0", "", "", "localhost:10"},
             {"localhost:10", "", "/run/user/1", "localhost:10"},
             {":0", "wayland-1", "/run/user/1", "wayland-1"},
             {"", "wayland-1", "/run/user/1", "wayland-1"},
             {"", "/run/user/1/wayland-1", "/run/user/1", "wayland-1"},
             {":1", "/tmp/wl/socket", "/run/user/1", "/tmp/wl/socket"},
             {"odd", "", "", "odd"},
         })
        EXPECT_EQ(SingleInstance::sessionKey(QString::fromStdString(c.display),
                                             QString::fromStdString(c.wayland),
                                             QString::fromStdString(c.runtime)),
                  QString::fromStdString(c.key))
            << c.display << " " << c.wayland;
}

TEST(SingleInstance, ThePrivateFolderIsTheRuntimeFolderOrOneMadeForTheUserAlone) {
    // `shared` gets the mode of /tmp, writable for all with the sticky bit. `runtime` keeps the
    // mode it was made with until the first check has accepted it.
    TempDir runtime, shared;
    ::chmod(shared.str().c_str(), 01777);
    const QString runtimePath = QString::fromStdString(runtime.str());
    const QString sharedPath = QString::fromStdString(shared.str());
    EXPECT_EQ(SingleInstance::privateFolder(::getuid(), runtimePath, sharedPath), runtimePath);

    const QString made = sharedPath + QStringLiteral("/tarnwick-%1").arg(::getuid());
    ::chmod(runtime.str().c_str(), 0755); // a runtime folder others may enter is none
    // The first round creates the folder, and the later two must accept the one already there. The
    // inputs are no runtime folder, a path that is not absolute, and the folder just opened to
    // others.
    for (const QString& given : {QString(), QStringLiteral("relative"), runtimePath}) {
        EXPECT_EQ(SingleInstance::privateFolder(::getuid(), given, sharedPath), made);
        // lstat does not follow links, so a link to a folder would not pass for the folder itself.
        // The mode is compared exactly: access for the user and nothing for others.
        struct stat st {};
        ASSERT_EQ(::lstat(made.toUtf8().constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }

    // Opened to others, or a link: not trusted, never repaired behind the user's back.
    ::chmod(made.toUtf8().constData(), 0755);
    QString problem;
    // The empty result means there is no folder to use, and the optional last argument receives a
    // text naming the folder at fault. The call below shows that it can be left out.
    EXPECT_EQ(SingleInstance::privateFolder(::getuid(), {}, sharedPath, &problem), QString());
    EXPECT_TRUE(problem.contains(made)) << problem.toStdString();
    ::rmdir(made.toUtf8().constData());
    // The name has to be free for this to work, which is why the folder is removed just before.
    // Its replacement leads to an existing folder, and the answer is still empty.
    ASSERT_EQ(::symlink(runtime.str().c_str(), made.toUtf8().constData()), 0);
    EXPECT_EQ(SingleInstance::privateFolder(::getuid(), {}, sharedPath), QString());
}

TEST(SingleInstance, OfSimultaneousClaimsExactlyOneWins) {
    TempDir folder;
    const QString name = QString::fromStdString(folder.str() + "/instance");
    // One try could miss a race, so it is repeated under the same name. The claims go out of scope
    // at the end of a round, which gives the name up for the next.
    for (int round = 0; round < 20; ++round) {
        constexpr int kStarts = 16;
        std::vector<std::optional<SingleInstance::Claim>> claims(kStarts);
        // Starts at -1 so that a slot claim() never wrote to is noticed. All 16 must end at 0:
        // losing to another start is an ordinary outcome, not an error.
        std::vector<int> errors(kStarts, -1);
        std::atomic<int> waiting{kStarts};
        std::vector<std::thread> starts;
        for (int i = 0; i < kStarts; ++i)
            starts.emplace_back([&, i] {
                // A starting gate: each thread counts itself in and spins until the last has
                // arrived, so that the 16 claims fall as close together as possible.
                for (--waiting; waiting > 0;) {
                }
                // Every thread writes to its own slot of vectors that no longer grow, so no lock
                // is needed. The claim stays in its slot until the round has been counted; a
                // winner that let go early could let a second one win.
                claims[size_t(i)] = SingleInstance::claim(name, errors[size_t(i)]);
            });
        for (auto& start : starts)
            start.join();
        EXPECT_EQ(
            std::count_if(claims.begin(), claims.end(), [](auto& c) { return c.has_value(); }), 1)
            << "round " << round;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), 0), kStarts) << "round " << round;
    }
}

TEST(SingleInstance, ALaterStartHandsItsRequestToTheFirst) {
    TempDir folder;
    const QString name = QString::fromStdString(folder.str() + "/instance");
    EXPECT_FALSE(handOver(name, 500)) << "nobody listens yet";
    EXPECT_FALSE(requestToggle(name, 500));

    SingleInstance first(name);
    ASSERT_TRUE(first.listen());
    QSignalSpy opened(&first, &SingleInstance::openRequested);
    QSignalSpy toggled(&first, &SingleInstance::toggleRequested);
    EXPECT_TRUE(handOver(name));
    EXPECT_TRUE(requestToggle(name));
    EXPECT_TRUE(handOver(name));
    ASSERT_EVENTUALLY_EQ(opened.size(), 2);
    ASSERT_EVENTUALLY_EQ(toggled.size(), 1);

    // The refused start must also leave the socket file alone: the request sent after it still
    // reaches `first`, whose count goes from 2 to 3.
    SingleInstance second(name);
    EXPECT_FALSE(second.listen()) << "a live instance keeps its name";
    EXPECT_TRUE(handOver(name));
    ASSERT_EVENTUALLY_EQ(opened.size(), 3);
}

TEST(SingleInstance, AKillTellsTheTrayWhatItStopsAndWaitsUntilItIsNoted) {
    TempDir folder;
    const QString name = QString::fromStdString(folder.str() + "/instance");
    EXPECT_FALSE(traysocket::tellStopping(name.toStdString(), {"pid:1@1"}, 500))
        << "nobody listens";

    SingleInstance tray(name);
    ASSERT_TRUE(tray.listen());
    QStringList noted;
    // Keys are gathered over as many signals as it takes, since a list too long for one line may
    // arrive in several parts. The comparison at the end covers their order too.
    QObject::connect(&tray, &SingleInstance::stoppingReported,
                     [&](const QStringList& keys) { noted += keys; });
    // More keys than one line takes.
    QStringList keys;
    for (int pid = 1; pid <= 40; ++pid)
        keys.push_back(QString("pid:%1@%2").arg(pid).arg(pid * 7));
    // Besides the 40 pids come a container, a malformed pid and a bare word. They must arrive
    // unchanged, as the socket passes keys on without judging them.
    keys.push_back("container:docker/0123abcd");
    keys.push_back("pid:2@x");
    keys.push_back("open");
    // The tray answers on this thread's event loop: the command waits on another.
    std::atomic<int> answered{-1};
    std::vector<std::string> words;
    for (const auto& key : keys)
        words.push_back(key.toStdString());
    std::thread command(
        [&] { answered = traysocket::tellStopping(name.toStdString(), words, 5000); });
    // Waiting this way keeps the event loop running, which the tray needs to answer. Joining the
    // thread first would block the loop, and the command would get no answer until its 5 s were
    // over.
    ASSERT_EVENTUALLY(answered != -1);
    command.join();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(noted, keys) << "every word arrives; the tray checks them";
}

TEST(SingleInstance, TheCommandLineFindsTheTraysSocketWhereTheTrayMadeIt) {
    // The tray and the command line work out the socket's path in separate functions, and a
    // difference would leave them unable to meet. The sessions cover an X display, a Wayland path
    // with slashes, and a missing runtime folder with and without TMPDIR.
    const std::vector<std::vector<std::string>> sessions = {
        {"XDG_RUNTIME_DIR=/run/user/1000", "DISPLAY=:0", "WAYLAND_DISPLAY="},
        {"XDG_RUNTIME_DIR=/run/user/1000", "DISPLAY=", "WAYLAND_DISPLAY=/tmp/wl/socket"},
        {"XDG_RUNTIME_DIR=", "TMPDIR=/var/tmp", "DISPLAY=:1"},
        {"XDG_RUNTIME_DIR=", "TMPDIR=", "DISPLAY=:1"},
    };
    for (const auto& session : sessions) {
        // The variables have to stay set until both names have been worked out, so the objects are
        // held for the whole round. An entry is split at its first "=", and "DISPLAY=" therefore
        // gives an empty value.
        std::vector<std::unique_ptr<ScopedEnvironment>> set;
        for (const auto& entry : session) {
            const auto equals = entry.find('=');
            set.push_back(std::make_unique<ScopedEnvironment>(entry.substr(0, equals),
                                                              entry.substr(equals + 1)));
        }
        QString expected = SingleInstance::serverNameForThisSession();
        // Qt puts a name without a folder in its temporary folder.
        if (!expected.startsWith('/')) expected = QDir::tempPath() + '/' + expected;
        EXPECT_EQ(traysocket::serverNameForThisSession(), expected.toStdString())
            << session[0] << session[1];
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
    // The address was zeroed and at least its last byte is left untouched, so the path stays
    // null-terminated whatever its length.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(std::filesystem::is_socket(path));

    SingleInstance instance(QString::fromStdString(path));
    // A socket file that nobody answers on must not block the name, unlike the one of a live
    // instance, which made listen() fail in an earlier test.
    ASSERT_TRUE(instance.listen());
    QSignalSpy opened(&instance, &SingleInstance::openRequested);
    EXPECT_TRUE(handOver(QString::fromStdString(path)));
    ASSERT_EVENTUALLY_EQ(opened.size(), 1);
}

// The program itself: checks that need no display of its own come before Qt starts.
TEST(SingleInstance, TheProgramHandsOverOrSaysWhyItCannotStart) {
    TempDir runtime;
    // The name belongs to no real display, so a start that got as far as connecting to it would
    // fail. Status 0 below thus shows that the hand-over comes first. The pid keeps parallel runs
    // apart.
    const std::string display = ":tarnwick-test-" + std::to_string(::getpid());
    const auto environment = [&](const std::string& displayValue) {
        return std::vector<std::string>{"DISPLAY=" + displayValue, "WAYLAND_DISPLAY=",
                                        "QT_QPA_PLATFORM=", "XDG_RUNTIME_DIR=" + runtime.str(),
                                        "DBUS_SESSION_BUS_ADDRESS=disabled:"};
    };

    // Built from the same user, display and runtime folder that the program gets through its
    // environment. If one differed, the program would look for another socket and not find this
    // instance.
    SingleInstance first(SingleInstance::serverName(::getuid(), QString::fromStdString(display),
                                                    QString::fromStdString(runtime.str())));
    ASSERT_TRUE(first.listen());
    QSignalSpy opened(&first, &SingleInstance::openRequested);
    // This blocks the thread that serves `first`, yet the program ends with success: its request
    // waits in the socket until the event loop runs in the next line.
    const auto second = runToEnd({kTarnwick}, {.environment = environment(display)});
    EXPECT_EQ(second.exitCode(), 0) << second.err;
    ASSERT_EVENTUALLY_EQ(opened.size(), 1);

    struct Case {
        std::string display;
        std::string says;
    };
    // Both displays give session keys that nobody listens under, so the program goes on to its
    // display checks. An empty DISPLAY and one that cannot be reached have messages of their own,
    // and both point to the command that works without a display.
    for (const auto& c : {Case{"", "no graphical display"},
                          Case{":59999", "cannot connect to the display :59999"}}) {
        const auto run = runToEnd({kTarnwick}, {.environment = environment(c.display)});
        EXPECT_EQ(run.exitCode(), 1) << c.display;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("`tarnwick list`"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // Still the one request from before: the failed starts belonged to other sessions and must not
    // have reached this instance.
    EXPECT_EQ(opened.size(), 1);
}

TEST(SingleInstance, AClientThatNeverEndsItsLineIsDropped) {
    TempDir folder;
    const std::string path = folder.str() + "/instance";
    SingleInstance instance(QString::fromStdString(path));
    ASSERT_TRUE(instance.listen());
    QSignalSpy opened(&instance, &SingleInstance::openRequested);

    // It writes without a newline until the tray hangs up on it (or 16 MB have gone).
    std::atomic<bool> droppedEarly{false}, done{false};
    // The client needs its own thread because the tray reads, and hangs up, on this thread's event
    // loop.
    std::thread client([&] {
        UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            const std::string chunk(64 * 1024, 'x');
            size_t sent = 0;
            // The shift binds first, so the limit is 16,777,216 bytes, or 256 full chunks.
            // Reaching it, or 20 s in which the socket takes no more data, leaves droppedEarly
            // false and fails the test.
            while (sent < 16u << 20) {
                pollfd writable{fd.get(), POLLOUT, 0};
                if (::poll(&writable, 1, 20'000) <= 0) break;
                // Without MSG_NOSIGNAL, writing after the tray has hung up would raise SIGPIPE and
                // end the whole test program. With it, send() returns an error, which is the sign
                // waited for.
                const ssize_t n = ::send(fd.get(), chunk.data(), chunk.size(), MSG_NOSIGNAL);
                if (n <= 0) {
                    droppedEarly = true;
                    break;
                }
                sent += size_t(n);
            }
        }
        done = true;
    });
    // Runs the event loop while the client writes. The client sets `done` even if it could not
    // connect, so the wait does not hang on that.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 60'000));
    client.join();
    EXPECT_TRUE(droppedEarly) << "the whole line was taken in";
    EXPECT_TRUE(handOver(QString::fromStdString(path))) << "others still served";
    ASSERT_EVENTUALLY_EQ(opened.size(), 1);
}

// As root, a program of another user's (nobody) listens where tarnwick looks, and reports every
// line it is sent: nothing of the user's may reach it.
class Squatter {
public:
    // The script below spells out the same number, so the two must be changed together.
    static constexpr uid_t kOther = 65534;

    // With `bindFirst` it binds as root and listens as the other user: its socket file is
    // the user's, its peer is not.
    Squatter(const std::vector<std::string>& paths, bool bindFirst) {
        // Groups are dropped before the user id, as a process that is no longer root may not
        // change them. Linux records a listener's credentials at listen(), so binding first and
        // then dropping root leaves a socket file of root's that answers as the other user. A
        // connection is read to its end, or until 5 s pass without data, and then reported as one
        // "got" line.
        static const char* script = R"(
import os, socket, sys
def drop():
    os.setgroups([]); os.setgid(65534); os.setuid(65534)
bind_first = sys.argv[1] == "bind-first"
if not bind_first: drop()
servers = []
for path in sys.argv[2:]:
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.bind(path)
    servers.append(s)
if bind_first: drop()
for s in servers: s.listen(64)
print("ready", flush=True)
import select
while True:
    for s in select.select(servers, [], [])[0]:
        c, _ = s.accept()
        c.settimeout(5)
        data = b""
        try:
            while chunk := c.recv(4096): data += chunk
        except OSError: pass
        c.close()
        print("got " + data.decode(errors="replace").strip(), flush=True)
)";
        std::vector<std::string> argv{"/usr/bin/python3", "-c", script,
                                      bindFirst ? "bind-first" : "as-other"};
        argv.insert(argv.end(), paths.begin(), paths.end());
        process_ = std::make_unique<TestProcess>(argv, ProcessOptions{.output = Output::pipe});
        // "ready" is printed after listen() has been called on all the sockets, so from here on a
        // connection finds them open. Anything else, or silence for 30 s, leaves ready_ false.
        ready_ = process_->readLine(30) == "ready";
        path_ = paths.front();
    }
    bool ready() const { return ready_; }

    // Every request it was sent so far: a last one of the test's own closes the list.
    std::vector<std::string> received() {
        // The script reports requests as it handles them, so a marker sent to the first path shows
        // where to stop reading. The lines are used up: a second call returns just what came
        // since.
        UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return {"cannot reach it"};
        (void)!::write(fd.get(), "last\n", 5);
        // Closed before reading, because the script reports a request once the sender's end is
        // closed. Left open, "got last" would be held back until the script's own time-out.
        fd.reset();
        std::vector<std::string> lines;
        while (const auto line = process_->readLine(30)) {
            if (*line == "got last") break;
            if (*line != "got ") lines.push_back(*line); // a bare connection tells it nothing
        }
        return lines;
    }

private:
    std::unique_ptr<TestProcess> process_;
    std::string path_;
    bool ready_ = false;
};

TEST(SingleInstance, ASocketOfAnotherUserIsNeverTrusted) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    // A shared temporary folder as /tmp is, which another user can reach.
    TempDir root;
    ::chmod(root.str().c_str(), 0755);
    const std::string shared = root.str() + "/tmp";
    // mkdir applies the umask and may clear some of the mode's bits, so the mode is set again
    // afterwards.
    ASSERT_EQ(::mkdir(shared.c_str(), 01777), 0);
    ::chmod(shared.c_str(), 01777);
    // Nothing is expected to serve this display, and the failure to connect to it is used as
    // evidence: a tray that gets that far did not hand its request to the socket it found.
    const std::string display = ":59998";
    const auto run = [&](const std::vector<std::string>& environment,
                         const std::vector<std::string>& arguments = {}) {
        std::vector<std::string> argv{kTarnwick};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<std::string> variables{
            "DISPLAY=" + display, "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "TMPDIR=" + shared,
            "DBUS_SESSION_BUS_ADDRESS=disabled:"};
        variables.insert(variables.end(), environment.begin(), environment.end());
        return runToEnd(argv, {.environment = variables});
    };
    // Runs both kinds of client against the squatter. A tray start must go on alone and fail at
    // the display, whereas a hand-over would have ended with status 0. `toggle` must report that
    // no tray runs. Last, the squatter's own record must be empty.
    const auto expectRefused = [&](Squatter& squatter, const std::vector<std::string>& environment,
                                   const std::string& label) {
        const auto tray = run(environment);
        EXPECT_EQ(tray.exitCode(), 1) << label << ": " << tray.err;
        EXPECT_NE(tray.err.find("cannot connect to the display " + display), std::string::npos)
            << label << ": it went on to start: " << tray.err;
        const auto toggle = run(environment, {"toggle"});
        EXPECT_EQ(toggle.exitCode(), 1) << label << ": " << toggle.err;
        EXPECT_NE(toggle.err.find("no Tarnwick is running"), std::string::npos) << toggle.err;
        EXPECT_EQ(squatter.received(), std::vector<std::string>{}) << label;
    };

    {
        // No runtime folder: the other user took the names in the shared folder first, the
        // user's folder there among them.
        const std::string taken = shared + "/tarnwick-0";
        // This is the name privateFolder() would choose for user 0 under TMPDIR when there is no
        // runtime folder. It is given to the other user, so the folder exists but is not root's.
        ASSERT_EQ(::mkdir(taken.c_str(), 0777), 0);
        ::chmod(taken.c_str(), 0777);
        ASSERT_EQ(::chown(taken.c_str(), Squatter::kOther, Squatter::kOther), 0);
        // Listens both inside the taken folder and directly in the shared one, so falling back
        // from the first place to the second would be noticed too.
        Squatter squatter({taken + "/tarnwick-0-" + display, shared + "/tarnwick-0-" + display},
                          false);
        ASSERT_TRUE(squatter.ready());
        expectRefused(squatter, {"XDG_RUNTIME_DIR="}, "a folder of another user's");
        std::filesystem::remove_all(taken);
    }
    {
        // In the user's own runtime folder, a socket file of the user's whose listener is not.
        TempDir runtime;
        // The other user cannot create files in root's private folder, so the socket is bound as
        // root. The file's owner and the folder then look right, and just the credentials of the
        // listening process give it away.
        Squatter squatter({runtime.str() + "/tarnwick-0-" + display}, true);
        ASSERT_TRUE(squatter.ready());
        // The client function refuses as well when called directly, so the refusal does not depend
        // on checks made by the program around it.
        EXPECT_FALSE(
            handOver(QString::fromStdString(runtime.str() + "/tarnwick-0-" + display), 2000));
        expectRefused(squatter, {"XDG_RUNTIME_DIR=" + runtime.str()}, "a listener of another's");
    }
}

} // namespace
} // namespace tarnwick::testing
