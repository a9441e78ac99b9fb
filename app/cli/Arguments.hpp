#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarnwick::cli {

// A whole decimal number from `low` to `high`, nothing else.
std::optional<int64_t> parseNumber(std::string_view text, int64_t low, int64_t high);
// A TCP port, written 3000 or :3000.
std::optional<int64_t> parsePort(std::string_view text);

} // namespace tarnwick::cli
