#pragma once

#include "base/WorkQueue.hpp"
#include "discovery/ScanPipeline.hpp"
#include "state/ReplyGate.hpp"
#include "state/Settings.hpp"

#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

namespace tarnwick {

// When the machine is scanned: a slow timer always, a fast one while the panel is open, and
// a refresh on demand. The pipeline and its caches live on the serial scan queue, where each
// scan runs whole; only its finished rows come back, to `publish` on this object's thread.
class ScanCycle : public QObject {
    Q_OBJECT

public:
    using Publish = std::function<void(std::vector<PortProcess> rows)>;

    ScanCycle(DiscoverySources sources, double slowInterval, const Settings& settings,
              Publish publish, QObject* parent = nullptr);
    ~ScanCycle() override;

    // Published: each assignment emits its signal.
    bool isScanning() const { return isScanning_; }
    void setIsScanning(bool value);

    void startMonitoring();
    void refresh();
    void periodicRefresh();
    // At the settings' metrics interval, replacing a running one.
    void startFastTimer();
    void stopFastTimer();

    const QTimer* slowTimer() const { return slowTimer_; }
    const QTimer* fastTimer() const { return fastTimer_; }
    bool isPeriodicScanRunning() const { return isPeriodicScanRunning_; }
    double slowInterval() const { return slowInterval_; }
    // The pipeline whose caches the scans keep; to be read only between scans.
    const ScanPipeline& pipeline() const { return pipeline_; }

signals:
    void isScanningChanged();
    // A scan has published its rows (after the selection followed them).
    void scanFinished();

private:
    void scan(std::function<void()> finished);
    void finishScan(std::vector<PortProcess>* rows, const std::function<void()>& finished);
    QTimer* makeScanTimer(double seconds);

    const Settings& settings_;
    Publish publish_;
    ScanPipeline pipeline_; // touched only on the scan queue
    bool isScanning_ = false;
    double slowInterval_ = 10.0;
    QTimer* slowTimer_ = nullptr;
    QTimer* fastTimer_ = nullptr;
    bool isPeriodicScanRunning_ = false;
    ReplyGate replies_{this};
    // One scan at a time, the only thread that touches the pipeline: the socket sources and
    // the caches keep state between scans. Declared last, so it is drained before anything
    // its work uses goes away.
    WorkQueue scanQueue_{"scan"};
};

} // namespace tarnwick
