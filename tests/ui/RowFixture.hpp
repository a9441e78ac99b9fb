#pragma once

// One row over a fake machine, in a panel-wide window, for the row's tests and pictures.

#include "state/TarnwickViewModel.hpp"
#include "tests/support/FakeMachine.hpp"
#include "ui/row/PortRowView.hpp"
#include "ui/style/InstantTooltip.hpp"

#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>

#include <chrono>

namespace tarnwick::ui {

using namespace std::chrono_literals;

// The view model over fakes: nothing leaves the test, and no rescan follows a kill.
struct Machine : testing::FakeMachine {
    Machine() {
        TarnwickViewModel::Dependencies d = dependencies();
        d.rescanDelay = 3600;
        model = std::make_unique<TarnwickViewModel>(std::move(d));
        model->settings().setClosePopoverAfterAction(false);
    }

    std::unique_ptr<TarnwickViewModel> model;
};

inline PortProcess makeProcess(TerminalKind kind = TerminalKind::iterm) {
    PortProcess p;
    p.pid = 4242;
    p.port = 3000;
    p.command = "node";
    p.displayName = "my-app";
    p.isDevelopmentProcess = true;
    p.cwd = "/home/dev/projects/my-app";
    p.terminal = {kind, "pts/3"};
    p.startDate = std::chrono::system_clock::now() - 3600s - 30s;
    p.cpuPercent = 12.4;
    p.memoryBytes = 150ull << 20;
    p.energyImpact = 55;
    return p;
}

// A row in a panel-wide window on the window colour, as the list shows it.
struct Panel {
    Panel(TarnwickViewModel& model, const PortProcess& process) {
        window.setAutoFillBackground(true);
        window.setFixedWidth(470);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        row = new PortRowView(model.navigation(), model.actions(), process, &window);
        layout->addWidget(row);
        layout->addStretch(1);
        window.resize(470, 200);
        // Away from where the platform keeps its pointer, which would hover the row.
        window.move(400, 400);
        window.show();
        settle();
    }
    template <typename T> T* find(const char* name) const {
        return row->findChild<T*>(QString::fromLatin1(name));
    }
    bool shows(const char* name) const {
        const auto* widget = find<QWidget>(name);
        return widget && widget->isVisibleTo(&window);
    }
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    QString tooltipOf(const char* name) const {
        const auto* tip = InstantTooltip::of(find<QWidget>(name));
        return tip ? tip->text() : QString();
    }

    QWidget window;
    QPointer<PortRowView> row;
};

} // namespace tarnwick::ui
