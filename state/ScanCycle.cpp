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
    // A scan that overlaps another looks every process up afresh: the other one may prune the
    // cache before this one assembles, and the lookups must stay off the main thread.
    ScanPipeline::CacheKeys keys =
        scansInFlight_ == 0 ? pipeline_.cacheKeys() : ScanPipeline::CacheKeys{};
    ++scansInFlight_;
    setIsScanning(true);
    // The lister's inputs go to the worker by value; its result comes back as a queued call
    // to this object, which Qt drops if the object is gone by then.
    DiscoverySources sources = pipeline_.sources();
    const bool started =
        listerQueue_.post([this, sources = std::move(sources), keys = std::move(keys),
                           showAll = showAll_, finished]() mutable {
            auto listing =
                std::make_shared<ScanPipeline::Listing>(ScanPipeline::list(sources, keys, showAll));
            replies_.post([this, listing, finished = std::move(finished)] {
                finishScan(listing.get(), finished);
            });
        });
    // No thread for the lister: this scan ends with nothing new, and the next one tries again.
    if (!started)
        QMetaObject::invokeMethod(
            this, [this, finished] { finishScan(nullptr, finished); }, Qt::QueuedConnection);
}

void TarnwickViewModel::finishScan(const ScanPipeline::Listing* listing,
                                   const std::function<void()>& finished) {
    --scansInFlight_;
    if (listing) {
        setProcesses(withoutStoppingContainers(pipeline_.assemble(*listing, showAll_)));
        syncSelection(false);
    }
    setIsScanning(false);
    if (finished) finished();
    emit scanFinished();
}

} // namespace tarnwick
