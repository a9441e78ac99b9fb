#pragma once

#include "discovery/PortProcess.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The search field's rules, as plain functions the view model, the widgets and the tests
// share.

// The lower-cased words of the search text; white space of any kind separates them.
std::vector<std::string> searchTerms(std::string_view searchText);

// Everything a row can be found by, lower-cased: port, ":port", pid, name, command,
// directory and host.
std::string searchHaystack(const PortProcess& row);

// The rows whose haystack holds every term, in their order; all rows when there are no terms.
std::vector<PortProcess> visibleProcesses(const std::vector<PortProcess>& rows,
                                          const std::vector<std::string>& terms);

} // namespace tarnwick
