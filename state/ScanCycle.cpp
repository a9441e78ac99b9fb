#include "state/ScanCycle.hpp"

#include <QMetaObject>

#include <algorithm>
#include <climits>
#include <cmath>

namespace tarnwick {

ScanCycle::ScanCycle(DiscoverySources sources, double slowInterval, const Settings& settings,
                     Publish publish, QObject* parent)
    : QObject(parent), settings_(settings), publish_(std::move(publish)),
      pipeline_(std::move(sources)), slowInterval_(slowInterval) {}

ScanCycle::~ScanCycle() {
    // A scan's rows that are still on their way are dropped; the queue's destructor then
    // waits for the scan that runs.
    replies_.close();
}

void ScanCycle::setIsScanning(bool value) {
    isScanning_ = value;
    emit isScanningChanged();
}

void ScanCycle::startMonitoring() {
    // The first scan starts once the caller has returned.
    QMetaObject::invokeMethod(this, &ScanCycle::refresh, Qt::QueuedConnection);
    if (!slowTimer_) slowTimer_ = makeScanTimer(slowInterval_);
}

void ScanCycle::refresh() {
    scan(nullptr);
}

void ScanCycle::periodicRefresh() {
    if (isPeriodicScanRunning_ || isScanning_) return;
    isPeriodicScanRunning_ = true;
    scan([this] { isPeriodicScanRunning_ = false; });
}

void ScanCycle::startFastTimer() {
    delete fastTimer_;
    fastTimer_ = makeScanTimer(settings_.metricsInterval());
}

void ScanCycle::stopFastTimer() {
    delete fastTimer_;
    fastTimer_ = nullptr;
}

QTimer* ScanCycle::makeScanTimer(double seconds) {
    // The timer is a child of this object: it can never tick into a destroyed one.
    auto* timer = new QTimer(this);
    const double ms = std::isfinite(seconds) ? std::round(seconds * 1000.0) : double(INT_MAX);
    timer->setInterval(static_cast<int>(std::clamp(ms, 1.0, double(INT_MAX))));
    connect(timer, &QTimer::timeout, this, &ScanCycle::periodicRefresh);
    timer->start();
    return timer;
}

void ScanCycle::scan(std::function<void()> finished) {
    setIsScanning(true);
    // The pipeline and its caches belong to the scan queue: each scan runs there whole, and
    // its rows come back as a queued call to this object, dropped if the object is gone.
    const bool started = scanQueue_.post([this, showAll = settings_.showAll(), finished]() mutable {
        auto rows = std::make_shared<std::vector<PortProcess>>(pipeline_.scan(showAll));
        replies_.post(
            [this, rows, finished = std::move(finished)] { finishScan(rows.get(), finished); });
    });
    // No thread for the scan: it ends with nothing new, and the next one tries again.
    if (!started)
        QMetaObject::invokeMethod(
            this, [this, finished] { finishScan(nullptr, finished); }, Qt::QueuedConnection);
}

void ScanCycle::finishScan(std::vector<PortProcess>* rows, const std::function<void()>& finished) {
    if (rows) publish_(std::move(*rows));
    setIsScanning(false);
    if (finished) finished();
    emit scanFinished();
}

} // namespace tarnwick
