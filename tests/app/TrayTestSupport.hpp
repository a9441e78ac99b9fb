#pragma once

// The tray delegate over a fake desktop (a tray icon with a settable rectangle, screens given as
// rectangles) and a view model over fakes of the machine, for the widget tests of app/tray.

#include "app/tray/AppDelegate.hpp"
#include "app/tray/Desktop.hpp"
#include "tests/support/FakeMachine.hpp"

#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace tarnwick::testing {

class FakeStatusItem : public tray::StatusItem {
public:
    std::optional<QRect> geometry() const override { return rect; }
    void setCount(qsizetype count, bool allPorts) override {
        counts.push_back(count);
        allPortsShown = allPorts;
    }
    void setVisible(bool value) override { visible = value; }
    void showMessage(const QString& text) override { messages.push_back(text); }

    std::optional<QPoint> activationPoint() const override { return clickedAt; }

    std::optional<QRect> rect;
    std::optional<QPoint> clickedAt;
    QStringList messages;
    std::vector<qsizetype> counts;
    bool allPortsShown = false;
    bool visible = false;
};

// A click monitor the test clicks through; `available` false stands for a desktop without one.
class FakeClickMonitor : public tray::ClickMonitor {
public:
    explicit FakeClickMonitor(std::function<void()> onClick) : onClick(std::move(onClick)) {}
    bool start() override { return running = available; }
    void stop() override { running = false; }
    bool isRunning() const override { return running; }
    // A press elsewhere, delivered as the real monitor delivers it: on a later turn.
    void click() {
        if (running) QMetaObject::invokeMethod(qApp, onClick, Qt::QueuedConnection);
    }

    std::function<void()> onClick;
    bool available = true;
    bool running = false;
};

// What the fake desktop answers; the test changes it while the delegate runs.
struct DesktopState {
    FakeClickMonitor* clickMonitor = nullptr; // owned by the delegate; none until launch
    bool clickMonitorAvailable = true;
    FakeStatusItem* item = nullptr; // owned by the delegate
    bool trayAvailable = true;
    bool trayExpected = false;
    std::vector<tray::Screen> screens;
    QPoint pointer;
    bool compositing = true;
    int keptOutOfTaskbar = 0;
};

class FakeDesktop : public tray::Desktop {
public:
    explicit FakeDesktop(DesktopState& state) : state_(state) {}
    std::unique_ptr<tray::StatusItem> makeStatusItem() override {
        auto item = std::make_unique<FakeStatusItem>();
        state_.item = item.get();
        return item;
    }
    bool isTrayAvailable() const override { return state_.trayAvailable; }
    bool isTrayExpected() const override { return state_.trayExpected; }
    std::vector<tray::Screen> screens() const override { return state_.screens; }
    tray::Point pointer() const override {
        return tray::flipped(tray::Point{double(state_.pointer.x()), double(state_.pointer.y())});
    }
    bool isCompositing() const override { return state_.compositing; }
    void keepOutOfTaskbar(QWindow&) override { ++state_.keptOutOfTaskbar; }
    std::unique_ptr<tray::ClickMonitor> makeClickMonitor(std::function<void()> onClick) override {
        auto monitor = std::make_unique<FakeClickMonitor>(std::move(onClick));
        monitor->available = state_.clickMonitorAvailable;
        state_.clickMonitor = monitor.get();
        return monitor;
    }

private:
    DesktopState& state_;
};

inline tray::Rect down(double x, double y, double width, double height) {
    return tray::flipped(tray::Rect{x, y, width, height});
}

// A 1920 x 1080 screen with a 30-high bar at the top.
inline tray::Screen topBarScreen() {
    return {down(0, 0, 1920, 1080), down(0, 30, 1920, 1050), 0};
}

inline PortProcess trayRow(int32_t pid, int64_t port) {
    PortProcess p;
    p.pid = pid;
    p.port = port;
    p.command = "node";
    p.displayName = "app-" + std::to_string(port);
    p.isDevelopmentProcess = true;
    return p;
}

inline std::vector<PortProcess> trayRows(int count, int32_t firstPid = 100) {
    std::vector<PortProcess> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(trayRow(firstPid + i, 3000 + i));
    return rows;
}

// The delegate, launched over the fakes; no scan finds anything unless the test says so.
struct TrayHarness {
    explicit TrayHarness(bool trayAvailable = true, tray::AppDelegate::Options options = {}) {
        desktop.trayAvailable = trayAvailable;
        desktop.screens = {topBarScreen()};
        TarnwickViewModel::Dependencies d = machine.dependencies();
        d.slowInterval = 3600; // no periodic scan publishes behind the test's back
        delegate = std::make_unique<tray::AppDelegate>(
            std::move(d), std::make_unique<FakeDesktop>(desktop), options);
    }

    // Launches and lets the first scan publish its (empty) rows.
    bool launch() {
        QSignalSpy scanned(&model().scanCycle(), &ScanCycle::scanFinished);
        delegate->applicationDidFinishLaunching();
        return QTest::qWaitFor([&] { return !scanned.isEmpty(); }, kWaitMs);
    }

    TarnwickViewModel& model() { return delegate->viewModel(); }
    tray::MenuPanel& panel() { return *delegate->menuPanel(); }

    FakeMachine machine;
    DesktopState desktop;
    std::unique_ptr<tray::AppDelegate> delegate;
};

} // namespace tarnwick::testing
