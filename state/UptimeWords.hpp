#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tarnwick {

// How an uptime is worded for the user ("2h 14m"); the wording lives with the rows' figures,
// above this folder, so the texts built here are handed it.
using UptimeWords = std::function<std::string(std::optional<double> seconds)>;

} // namespace tarnwick
