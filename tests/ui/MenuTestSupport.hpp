#pragma once

// The view model over fakes for the menu's widget tests, rows to publish, and small helpers to
// show, activate and look into the widgets.

#include "state/TarnwickViewModel.hpp"
#include "tests/support/FakeMachine.hpp"
#include "ui/row/PortRowView.hpp"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace tarnwick::testing {

// The view model over the fakes of the machine; nothing runs outside the test.
struct MenuMachine : FakeMachine {
    std::unique_ptr<TarnwickViewModel> model = std::make_unique<TarnwickViewModel>(dependencies());
};

inline PortProcess row(int32_t pid, int64_t port, std::string name, bool development = true) {
    PortProcess p;
    p.pid = pid;
    p.port = port;
    p.command = name;
    p.displayName = std::move(name);
    p.isDevelopmentProcess = development;
    p.cwd = "/home/dev/" + p.displayName;
    p.cpuPercent = 1.5;
    p.memoryBytes = 64ull << 20;
    return p;
}

// `count` development servers on ports 3000, 3001, ...
inline std::vector<PortProcess> rows(int count, int firstPid = 100) {
    std::vector<PortProcess> result;
    for (int i = 0; i < count; ++i)
        result.push_back(row(firstPid + i, 3000 + i, "app-" + std::to_string(i)));
    return result;
}

// Shows a top-level widget and makes it the active window, so focus changes take effect.
inline bool showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

template <typename T> T* child(const QObject& parent, const QString& name) {
    return parent.findChild<T*>(name);
}

// Lets posted events (layout requests, deferred calls) run.
inline void settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

} // namespace tarnwick::testing
