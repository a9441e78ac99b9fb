#pragma once

// The view model over fakes of the machine, and recorders of its outside calls, for the tests
// of the state layer and above.

#include "state/TarnwickViewModel.hpp"
#include "tests/support/FakeProcessTable.hpp"
#include "tests/support/TempDir.hpp"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <map>
#include <mutex>

namespace tarnwick::testing {

// How long a test waits for the event loop to bring what it expects: generous for a loaded
// machine, and a wait that succeeds returns as soon as it does.
constexpr int kWaitMs = 10'000;

// The widget tests' QApplication where one runs, else one of its own.
inline QCoreApplication& application() {
    if (QCoreApplication* running = QCoreApplication::instance()) return *running;
    static int argc = 1;
    static char name[] = "tarnwick-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// A socket source that answers what the test scripted, and can be held mid-scan.
class GatedSockets : public ListeningSocketSource {
public:
    std::vector<ListeningPort> scan() override {
        std::unique_lock lock(mutex_);
        ++scans_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !held_; });
        return ports_;
    }
    void setPorts(std::vector<ListeningPort> ports) {
        std::lock_guard lock(mutex_);
        ports_ = std::move(ports);
    }
    void hold(bool held) {
        std::lock_guard lock(mutex_);
        held_ = held;
        changed_.notify_all();
    }
    int scans() const {
        std::lock_guard lock(mutex_);
        return scans_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ListeningPort> ports_;
    bool held_ = false;
    int scans_ = 0;
};

class RecordingOpener : public UrlOpener {
public:
    bool open(const std::string& url) override {
        urls.push_back(url);
        return true;
    }
    std::vector<std::string> urls;
};

class RecordingSignaller : public ProcessSignaller {
public:
    bool signal(int32_t pid, uint64_t, int signalNumber) override {
        sent.emplace_back(pid, signalNumber);
        return true;
    }
    std::vector<std::pair<int32_t, int>> sent;
};

class FakeLoginItem : public LoginItem {
public:
    bool isEnabled() const override { return enabled; }
    bool setLaunchAtLogin(bool value) override {
        calls.push_back(value);
        return accept;
    }
    bool enabled = false;
    bool accept = true;
    std::vector<bool> calls;
};

// The view model over fakes, with short timer periods; the fakes stay reachable.
struct FakeMachine {
    FakeMachine() {
        application();
        sockets = std::make_shared<GatedSockets>();
        table = std::make_shared<LockedProcessTable>();
        opener = std::make_shared<RecordingOpener>();
        signaller = std::make_shared<RecordingSignaller>();
        loginItem = std::make_shared<FakeLoginItem>();
    }

    struct Focus {
        TerminalKind kind;
        std::optional<std::string> tty;
        std::optional<std::string> cwd;
        int32_t pid;
    };

    SystemParts systemParts() {
        SystemParts parts;
        DiscoverySources& discovery = parts.discovery;
        discovery.sockets = sockets;
        discovery.info = table;
        auto info = table;
        discovery.workingDirectory = [this, info](int32_t pid) {
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                ++mainThreadLookups;
            return info->workingDirectory(pid);
        };
        discovery.detectTerminal = [this](int32_t pid) {
            ++detections[pid];
            return TerminalInfo{TerminalKind::terminal, "pts/" + std::to_string(pid)};
        };
        parts.loginItem = loginItem;
        parts.activateTerminal = [this](TerminalKind kind, const std::optional<std::string>& tty,
                                        const std::optional<std::string>& cwd, int32_t pid) {
            std::lock_guard lock(focusMutex);
            focused.push_back({kind, tty, cwd, pid});
            return focusOutcome;
        };
        parts.schemeProbe = [this](int64_t port, double timeout) {
            std::lock_guard lock(probeMutex);
            probed.emplace_back(port, timeout);
            return scheme;
        };
        parts.urlOpener = opener;
        parts.signaller = signaller;
        return parts;
    }

    TarnwickViewModel::Dependencies dependencies() {
        return {.system = systemParts(),
                .preferencesPath = folder.str() + "/tarnwick/preferences.json",
                .slowInterval = 10.0,
                .rescanDelay = 0.05};
    }

    // The terminal actions so far, once `count` of them have come from the workers (or the
    // wait is over: the caller checks the number).
    std::vector<Focus> focusesOnce(size_t count) {
        static_cast<void>(QTest::qWaitFor(
            [&] {
                std::lock_guard lock(focusMutex);
                return focused.size() >= count;
            },
            kWaitMs));
        std::lock_guard lock(focusMutex);
        return focused;
    }

    // A process with a start time the kill checks can compare.
    void addProcess(int32_t pid, const std::string& name, std::optional<std::string> cwd) {
        table->edit([&](FakeProcessTable& t) {
            auto& p = t.add(pid, name);
            p.cwd = std::move(cwd);
            p.exe = "/usr/bin/" + name;
            return 0;
        });
    }

    TempDir folder;
    std::shared_ptr<GatedSockets> sockets;
    std::shared_ptr<LockedProcessTable> table;
    std::shared_ptr<RecordingOpener> opener;
    std::shared_ptr<RecordingSignaller> signaller;
    std::shared_ptr<FakeLoginItem> loginItem;
    std::map<int32_t, int> detections;
    std::atomic<int> mainThreadLookups{0}; // working directories looked up on the main thread
    std::mutex focusMutex;                 // the terminal actions run on a worker
    std::vector<Focus> focused;
    TerminalOutcome focusOutcome; // what a row's terminal action comes to
    std::mutex probeMutex;
    std::vector<std::pair<int64_t, double>> probed;
    std::string scheme = "http";
};

// Runs one refresh to its end.
inline bool scanOnce(TarnwickViewModel& model) {
    QSignalSpy finished(&model.scanCycle(), &ScanCycle::scanFinished);
    model.scanCycle().refresh();
    return QTest::qWaitFor([&] { return !finished.isEmpty(); }, kWaitMs);
}

} // namespace tarnwick::testing
