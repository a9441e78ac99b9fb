#pragma once

#include "discovery/PortProcess.hpp"
#include "state/UptimeWords.hpp"

#include <string>
#include <string_view>
#include <vector>

// The rows as the desktop's own search (GNOME Shell's overview, KRunner) shows them.
namespace tarnwick {

// The ids of the rows every term finds (the panel's search rules), in the rows' order; none
// for no terms, since an empty search asks for nothing.
std::vector<std::string> desktopSearchIds(const std::vector<PortProcess>& rows,
                                          const std::vector<std::string>& terms);

// "storefront — :3000, 12m"
std::string desktopSearchTitle(const PortProcess& row, const UptimeWords& uptimeWords,
                               SystemTime now = std::chrono::system_clock::now());
// The line under it: the working directory, else the command.
std::string desktopSearchDetail(const PortProcess& row);

// The row of `id` in `rows`, or none.
const PortProcess* rowWithId(const std::vector<PortProcess>& rows, std::string_view id);

} // namespace tarnwick
