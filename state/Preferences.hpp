#pragma once

#include "base/WorkQueue.hpp"
#include "state/HotKeyConfig.hpp"

#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>
#include <string>

namespace tarnwick {

// The typed preferences file, read once at construction. Each assignment rewrites the whole
// file atomically; members this version does not know are kept. The disk work runs on a
// worker, so a slider dragged through its range never stalls the caller: assignments made
// while a write is under way are coalesced into the next one, the last value winning, and
// the destructor waits for what is still pending.
class Preferences {
public:
    explicit Preferences(std::string path = defaultPath());

    // $XDG_CONFIG_HOME/tarnwick/preferences.json, ~/.config when it is unset or relative.
    static std::string defaultPath();

    bool showAll() const;
    double metricsInterval() const;
    bool closePopoverAfterAction() const;
    bool hotKeyEnabled() const;
    bool stopWatcherOnKill() const;
    bool notifyWhenServerStops() const;  // on by default
    bool notifyWhenServerStarts() const; // off by default
    HotKeyConfig hotKeyConfig() const;

    // The results of writes are not reported: a preference that cannot be stored simply
    // does not survive the run.
    void setShowAll(bool value);
    void setMetricsInterval(double value);
    void setClosePopoverAfterAction(bool value);
    void setHotKeyEnabled(bool value);
    void setStopWatcherOnKill(bool value);
    void setNotifyWhenServerStops(bool value);
    void setNotifyWhenServerStarts(bool value);
    void setHotKeyConfig(HotKeyConfig value);

    const std::string& path() const { return path_; }

    // Returns once every assignment made so far is on disk (or has failed).
    void flush();

private:
    void write();
    void writePending();

    std::string path_;
    nlohmann::json document_;
    std::mutex pendingMutex_;
    std::optional<std::string> pending_; // the newest text no write has taken yet
    // The file on disk did not parse: it is moved aside before it is first replaced.
    bool keepAside_ = false; // touched by the writer only, once construction is done
    // Declared last: drained before the members its work uses go away.
    WorkQueue writer_{"preferences"};
};

} // namespace tarnwick
