#include "app/cli/Arguments.hpp"

#include <charconv>

namespace tarnwick::cli {

std::optional<int64_t> parseNumber(std::string_view text, int64_t low, int64_t high) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low ||
        value > high)
        return std::nullopt;
    return value;
}

std::optional<int64_t> parsePort(std::string_view text) {
    if (text.starts_with(':')) text.remove_prefix(1);
    return parseNumber(text, 1, 65535);
}

} // namespace tarnwick::cli
