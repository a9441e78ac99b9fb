#pragma once

#include "discovery/PortProcess.hpp"
#include "state/UptimeWords.hpp"

#include <string>
#include <unordered_map>
#include <vector>

namespace tarnwick {

// One notification to show: a development server that went away on its own, or one that
// started listening.
struct ServerNotice {
    enum class Kind { stopped, started };
    Kind kind = Kind::stopped;
    // The same for a server across the restarts of its watcher (its name and first port):
    // its notification replaces the one before.
    std::string server;
    PortProcess row; // as last listed, at its first port
    std::string summary;
};

// Decides, from one scan's rows to the next, which servers to tell the user about. Plain
// logic on the clocks it is given: `now` is monotonic seconds, `wallNow` the time the rows'
// start dates are on.
class ServerNotices {
public:
    struct Options {
        double minimumUptime = 10;   // a server that ran less is not worth a word when it ends
        double quietSeconds = 30;    // at most one notification a server in this long
        double stopMarkSeconds = 60; // how long a kill of ours speaks for the rows it stops
        UptimeWords uptimeWords;
    };

    explicit ServerNotices(Options options);

    bool notifyWhenStopped = true;
    bool notifyWhenStarted = false;

    // The rows of a finished scan; the first one only learns what is there.
    std::vector<ServerNotice> scanned(const std::vector<PortProcess>& rows, double now,
                                      SystemTime wallNow);
    // Tarnwick is stopping what `stopKey` names (StopKey.hpp): its going is no news.
    void stoppedByTarnwick(const std::string& stopKey, double now);

    static std::string stoppedSummary(const std::string& name, const std::vector<int64_t>& ports,
                                      const std::string& uptime);
    static std::string startedSummary(const std::string& name, const std::vector<int64_t>& ports);

private:
    struct Listed {
        PortProcess row; // at its first port
        std::vector<int64_t> ports;
        double firstSeen = 0;
        SystemTime lastSeenWall{};
        double lastSeen = 0;
    };

    bool mayNotify(const std::string& server, double now);
    std::optional<double> uptimeWhenLastListed(const Listed& listed) const;

    Options options_;
    bool hasScanned_ = false;
    std::unordered_map<std::string, Listed> listed_;     // by stop key, development servers only
    std::unordered_map<std::string, double> stopping_;   // stop key -> when our kill was sent
    std::unordered_map<std::string, double> lastNotice_; // server -> when it was last told
};

} // namespace tarnwick
