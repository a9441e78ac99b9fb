#include "state/TarnwickViewModel.hpp"

#include <QMetaObject>

#include <algorithm>
#include <climits>
#include <cmath>

namespace tarnwick {

void TarnwickViewModel::startMonitoring() {
    // The first scan starts once the caller has returned.
    QMetaObject::invokeMethod(this, &TarnwickViewModel::refresh, Qt::QueuedConnection);
    if (!slowTimer_) slowTimer_ = makeScanTimer(slowInterval_);
}

void TarnwickViewModel::refresh() {
    scan(nullptr);
}

void TarnwickViewModel::periodicRefresh() {
    if (isPeriodicScanRunning_ || isScanning_) return;
    isPeriodicScanRunning_ = true;
    scan([this] { isPeriodicScanRunning_ = false; });
}

void TarnwickViewModel::startFastTimer() {
    delete fastTimer_;
    fastTimer_ = makeScanTimer(metricsInterval_);
}

void TarnwickViewModel::menuDidClose() {
    setIsMenuOpen(false);
    delete fastTimer_;
    fastTimer_ = nullptr;
    resetTransientState();
}

QTimer* TarnwickViewModel::makeScanTimer(double seconds) {
    // The timer is a child of this object: it can never tick into a destroyed one.
    auto* timer = new QTimer(this);
    const double ms = std::isfinite(seconds) ? std::round(seconds * 1000.0) : double(INT_MAX);
    timer->setInterval(static_cast<int>(std::clamp(ms, 1.0, double(INT_MAX))));
    connect(timer, &QTimer::timeout, this, &TarnwickViewModel::periodicRefresh);
    timer->start();
    return timer;
}

void TarnwickViewModel::scan(std::function<void()> finished) {
    setIsScanning(true);
    // The pipeline and its caches belong to the scan queue: each scan runs there whole, and
    // its rows come back as a queued call to this object, dropped if the object is gone.
    const bool started = scanQueue_.post([this, showAll = showAll_, finished]() mutable {
        auto rows = std::make_shared<std::vector<PortProcess>>(pipeline_.scan(showAll));
        replies_.post(
            [this, rows, finished = std::move(finished)] { finishScan(rows.get(), finished); });
    });
    // No thread for the scan: it ends with nothing new, and the next one tries again.
    if (!started)
        QMetaObject::invokeMethod(
            this, [this, finished] { finishScan(nullptr, finished); }, Qt::QueuedConnection);
}

void TarnwickViewModel::finishScan(std::vector<PortProcess>* rows,
                                   const std::function<void()>& finished) {
    if (rows) {
        setProcesses(withoutStoppingContainers(std::move(*rows)));
        syncSelection(false);
    }
    setIsScanning(false);
    if (finished) finished();
    emit scanFinished();
}

} // namespace tarnwick
