/*
 * Turns command-line text into range-checked integers, with nullopt for anything that does not
 * parse or falls outside its range.
 */
#include "app/cli/Arguments.hpp"

#include "base/Decimal.hpp"

namespace tarnwick::cli {

std::optional<int64_t> parseNumber(std::string_view text, int64_t low, int64_t high) {
    const auto value = parseDecimal<int64_t>(text);
    if (!value || *value < low || *value > high) return std::nullopt;
    return value;
}

std::optional<int64_t> parsePort(std::string_view text) {
    // At most one colon is dropped.
    if (text.starts_with(':')) text.remove_prefix(1);
    return parseNumber(text, 1, 65535);
}

} // namespace tarnwick::cli
