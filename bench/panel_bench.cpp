// Measures how long the panel takes from opening to its first painted frame with N rows in
// the view model, for a small list and a very long one: the panel is built at launch and its
// rows published while it is closed, as in the tray; opening is the show of the panel. Also a
// rescan's publish while the panel is open, to its next frame. Runs on Qt's offscreen platform
// unless QT_QPA_PLATFORM says otherwise.
//
//   panel_bench [--runs N]
#include "Measure.hpp"
#include "app/tray/MenuPanel.hpp"
#include "state/SystemDependencies.hpp"
#include "state/TarnwickViewModel.hpp"
#include "ui/menu/MenuWindowChrome.hpp"

#include <QApplication>
#include <QElapsedTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using tarnwick::PortProcess;
using tarnwick::bench::median;

constexpr double kMenuWidth = 470;

std::vector<PortProcess> rows(int count, int generation) {
    std::vector<PortProcess> list;
    const auto now = std::chrono::system_clock::now();
    for (int i = 0; i < count; ++i) {
        PortProcess p;
        p.pid = 10'000 + i;
        p.port = 3000 + i;
        p.command = "node";
        p.displayName = "project-" + std::to_string(i);
        p.isDevelopmentProcess = true;
        p.cwd = "/home/dev/projects/" + p.displayName;
        p.startDate = now - std::chrono::seconds(60 + 7 * i);
        // A rescan brings new figures for every row.
        p.cpuPercent = 0.5 + (i + generation) % 40;
        p.memoryBytes = (40ull + uint64_t((i + generation) % 300)) << 20;
        p.energyImpact = (i + generation) % 70;
        list.push_back(p);
    }
    return list;
}

// Counts the panel's paints; a paint runs to its end inside the event it belongs to, so once
// processEvents() returns after the first, the whole frame has been drawn.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

double untilPainted(PaintCounter& counter, const QElapsedTimer& clock) {
    const int before = counter.paints;
    while (counter.paints == before)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return clock.nsecsElapsed() / 1e6;
}

struct Times {
    double coldOpen = 0; // the first opening after launch
    double reopen = 0;   // a later one
    double rescan = 0;   // new rows while open, to the next frame
    double closed = 0;   // new rows while closed, to the end of their handling
};

Times measure(int count, const std::string& preferencesPath) {
    auto dependencies = tarnwick::systemDependencies();
    dependencies.preferencesPath = preferencesPath;
    tarnwick::TarnwickViewModel model(dependencies);
    auto* chrome = new tarnwick::ui::MenuWindowChrome(model, kMenuWidth);
    tarnwick::tray::MenuPanel panel(chrome, [] { return tarnwick::tray::Point{}; });
    panel.resize(int(kMenuWidth), 200);
    PaintCounter counter;
    chrome->installEventFilter(&counter);
    model.navigation().setProcesses(rows(count, 0));
    QCoreApplication::processEvents();

    Times times;
    QElapsedTimer clock;
    clock.start();
    model.navigation().setIsMenuOpen(true);
    panel.standFree(std::nullopt);
    panel.present();
    times.coldOpen = untilPainted(counter, clock);

    clock.restart();
    model.navigation().setProcesses(rows(count, 1));
    times.rescan = untilPainted(counter, clock);

    panel.hide();
    model.menuDidClose();
    QCoreApplication::processEvents();
    clock.restart();
    model.navigation().setIsMenuOpen(true);
    panel.standFree(std::nullopt);
    panel.present();
    times.reopen = untilPainted(counter, clock);

    panel.hide();
    model.menuDidClose();
    QCoreApplication::processEvents();
    clock.restart();
    model.navigation().setProcesses(rows(count, 2));
    QCoreApplication::processEvents();
    times.closed = clock.nsecsElapsed() / 1e6;
    return times;
}

// The offscreen platform says on every opening that it cannot raise or shape a window.
void quietPlatform(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg && message.startsWith("This plugin does not support")) return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(quietPlatform);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto options = tarnwick::bench::parseLoadOptions(argc, argv);
    QApplication app(argc, argv);
    char folder[] = "/tmp/tarnwick-panel-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string preferences = std::string(folder) + "/preferences.json";

    const std::vector<int> counts{20, 2000};
    std::vector<Times> medians;
    for (const int count : counts) {
        std::vector<double> cold, reopen, rescan, closed;
        for (int run = 0; run < options.runs; ++run) {
            const Times t = measure(count, preferences);
            cold.push_back(t.coldOpen);
            reopen.push_back(t.reopen);
            rescan.push_back(t.rescan);
            closed.push_back(t.closed);
        }
        medians.push_back({median(cold), median(reopen), median(rescan), median(closed)});
    }

    std::printf("panel open to first painted frame (%s platform), median of %d runs\n\n",
                QApplication::platformName().toUtf8().constData(), options.runs);
    std::printf("  %-46s %10s %10s %10s\n", "ms", "20 rows", "2,000 rows", "ratio");
    auto line = [&](const char* label, double Times::*field) {
        const double small = medians[0].*field, large = medians[1].*field;
        std::printf("  %-46s %10.2f %10.2f %10.2f\n", label, small, large,
                    large / std::max(small, 1e-3));
    };
    line("first opening after launch", &Times::coldOpen);
    line("a later opening", &Times::reopen);
    line("a rescan's new rows while open", &Times::rescan);
    line("a rescan's new rows while closed (no frame)", &Times::closed);
    std::printf("\n  goal: 2,000 rows within 1.5 x the 20-row time\n");

    std::remove(preferences.c_str());
    std::remove((preferences + ".corrupt").c_str());
    rmdir(folder);
    return 0;
}
