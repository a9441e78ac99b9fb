/*
 * Turns port rows into desktop search results: the ids of the matches, the text shown for a row,
 * and the way from an id back to its row.
 */
#include "state/DesktopSearch.hpp"

#include "base/UnicodeText.hpp"
#include "state/ProcessSearch.hpp"

namespace tarnwick {

std::vector<std::string> desktopSearchIds(const std::vector<PortProcess>& rows,
                                          const std::vector<std::string>& terms) {
    std::vector<std::string> ids;
    if (terms.empty()) return ids;
    for (const auto& row : visibleProcesses(rows, terms))
        ids.push_back(row.id());
    return ids;
}

std::string desktopSearchTitle(const PortProcess& row, const UptimeWords& uptimeWords,
                               SystemTime now) {
    std::string title = text::displaySafe(row.displayName) + " \u2014 :" + std::to_string(row.port);
    // Without an uptime formatter the title ends after the port.
    if (uptimeWords) title += ", " + uptimeWords(row.uptime(now));
    return title;
}

std::string desktopSearchDetail(const PortProcess& row) {
    return text::displaySafe(row.cwd ? *row.cwd : row.command);
}

// The pointer refers into `rows` and is valid only while that vector lives unchanged; the first
// match wins.
const PortProcess* rowWithId(const std::vector<PortProcess>& rows, std::string_view id) {
    for (const auto& row : rows)
        if (row.id() == id) return &row;
    return nullptr;
}

} // namespace tarnwick
