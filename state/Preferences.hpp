#pragma once

#include "state/HotKeyConfig.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace tarnwick {

// The typed preferences file, read once at construction. Each assignment rewrites the whole
// file atomically; members this version does not know are kept.
class Preferences {
public:
    explicit Preferences(std::string path = defaultPath());

    // $XDG_CONFIG_HOME/tarnwick/preferences.json, ~/.config when it is unset or relative.
    static std::string defaultPath();

    bool showAll() const;
    double metricsInterval() const;
    bool closePopoverAfterAction() const;
    bool hotKeyEnabled() const;
    HotKeyConfig hotKeyConfig() const;

    // The results of writes are not reported: a preference that cannot be stored simply
    // does not survive the run.
    void setShowAll(bool value);
    void setMetricsInterval(double value);
    void setClosePopoverAfterAction(bool value);
    void setHotKeyEnabled(bool value);
    void setHotKeyConfig(HotKeyConfig value);

    const std::string& path() const { return path_; }

private:
    void write();

    std::string path_;
    nlohmann::json document_;
    // The file on disk did not parse: it is moved aside before it is first replaced.
    bool keepAside_ = false;
};

} // namespace tarnwick
