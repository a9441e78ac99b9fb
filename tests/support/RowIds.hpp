#pragma once

#include "discovery/PortProcess.hpp"

#include <string>
#include <vector>

namespace tarnwick::testing {

// The rows' ids in their order, which makes a failing comparison of row lists readable.
inline std::vector<std::string> ids(const std::vector<PortProcess>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows)
        out.push_back(row.id());
    return out;
}

} // namespace tarnwick::testing
