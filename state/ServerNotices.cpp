/*
 * Compares the development rows of each scan with those of the scan before, and turns the
 * differences into stopped and started notices. Rows are grouped by stop key, so a server with
 * several ports is one entry. A mark left by stoppedByTarnwick silences one disappearance, so it
 * has to be set before the scan that misses the key. Both kinds of notice share one quiet period
 * per server, and times passed in must come from the same monotonic clock.
 */
#include "state/ServerNotices.hpp"

#include "base/UnicodeText.hpp"
#include "state/StopKey.hpp"

#include <algorithm>

namespace tarnwick {

namespace {

std::string portWords(const std::vector<int64_t>& ports) {
    std::string words;
    for (size_t i = 0; i < ports.size(); ++i)
        words += (i ? ", " : "") + std::to_string(ports[i]);
    return words;
}

std::string serverOf(const PortProcess& row) {
    return row.displayName + ":" + std::to_string(row.port);
}

} // namespace

ServerNotices::ServerNotices(Options options) : options_(std::move(options)) {}

std::string ServerNotices::stoppedSummary(const std::string& name,
                                          const std::vector<int64_t>& ports,
                                          const std::string& uptime) {
    return text::displaySafe(name) + " stopped \u2014 " + (ports.size() == 1 ? "port " : "ports ") +
           portWords(ports) + ", after " + uptime;
}

std::string ServerNotices::startedSummary(const std::string& name,
                                          const std::vector<int64_t>& ports) {
    return text::displaySafe(name) + " is listening on " + portWords(ports);
}

void ServerNotices::stoppedByTarnwick(const std::string& stopKey, double now) {
    stopping_[stopKey] = now;
}

// Asking is also recording: a true answer starts a new quiet period, so call this last, once the
// notice is certain to be made. With 30 quiet seconds and a notice at 100, a call at 129 is
// refused and one at 130 passes.
bool ServerNotices::mayNotify(const std::string& server, double now) {
    const auto it = lastNotice_.find(server);
    if (it != lastNotice_.end() && now - it->second < options_.quietSeconds) return false;
    lastNotice_[server] = now;
    return true;
}

std::optional<double> ServerNotices::uptimeWhenLastListed(const Listed& listed) const {
    // A known start date gives the real age on the wall clock. Without one, only the time under
    // observation counts: first listed at 100 and last at 112 makes 12 seconds, however long the
    // server ran before.
    if (listed.row.startDate)
        return std::chrono::duration<double>(listed.lastSeenWall - *listed.row.startDate).count();
    return listed.lastSeen - listed.firstSeen;
}

std::vector<ServerNotice> ServerNotices::scanned(const std::vector<PortProcess>& rows, double now,
                                                 SystemTime wallNow) {
    std::unordered_map<std::string, Listed> current;
    std::vector<std::string> order; // the rows' order, so notices come in it
    for (const auto& row : rows) {
        if (!row.isDevelopmentProcess) continue;
        const std::string key = stopKey(row);
        auto [it, isNew] = current.try_emplace(key);
        Listed& entry = it->second;
        if (isNew) {
            order.push_back(key);
            const auto before = listed_.find(key);
            entry.row = row;
            // Carried over from the previous scan, or the observed uptime would restart at zero
            // each time.
            entry.firstSeen = before != listed_.end() ? before->second.firstSeen : now;
        } else if (row.port < entry.row.port) {
            entry.row = row;
        }
        entry.ports.push_back(row.port);
        entry.lastSeen = now;
        entry.lastSeenWall = wallNow;
    }
    for (auto& [key, entry] : current)
        std::sort(entry.ports.begin(), entry.ports.end());

    std::vector<ServerNotice> notices;
    // Before the first scan listed_ is empty, so everything already running would look newly
    // started.
    if (hasScanned_) {
        for (const auto& [key, gone] : listed_) {
            if (current.contains(key)) continue;
            // The mark is used up here, ahead of the setting and uptime checks, so it can't
            // silence a later disappearance.
            if (stopping_.erase(key)) continue;
            const auto uptime = uptimeWhenLastListed(gone);
            if (!notifyWhenStopped || !uptime || *uptime < options_.minimumUptime) continue;
            const std::string server = serverOf(gone.row);
            if (!mayNotify(server, now)) continue;
            const std::string words = options_.uptimeWords ? options_.uptimeWords(uptime) : "";
            notices.push_back({ServerNotice::Kind::stopped, server, gone.row,
                               stoppedSummary(gone.row.displayName, gone.ports, words)});
        }
        // In the rows' order, so a burst of stops reads as the panel lists them.
        std::sort(notices.begin(), notices.end(), [](const ServerNotice& a, const ServerNotice& b) {
            return a.row.port < b.row.port;
        });
        // Stops come first: a server that returns under the same name and first port in one scan
        // with a new key gets its stop notice, and the quiet period then holds back the start.
        for (const auto& key : order) {
            if (listed_.contains(key) || !notifyWhenStarted) continue;
            const Listed& added = current.at(key);
            const std::string server = serverOf(added.row);
            if (!mayNotify(server, now)) continue;
            notices.push_back({ServerNotice::Kind::started, server, added.row,
                               startedSummary(added.row.displayName, added.ports)});
        }
    }
    hasScanned_ = true;
    listed_ = std::move(current);
    std::erase_if(stopping_,
                  [&](const auto& mark) { return now - mark.second > options_.stopMarkSeconds; });
    // Drops an entry at the very age where mayNotify stops refusing, so forgetting it changes no
    // answer.
    std::erase_if(lastNotice_,
                  [&](const auto& told) { return now - told.second >= options_.quietSeconds; });
    return notices;
}

} // namespace tarnwick
