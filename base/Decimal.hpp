#pragma once

#include <concepts>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

namespace tarnwick {

// Whether a leading "+" is read as a sign. Only lsof's process field takes one.
enum class PlusSign { rejected, accepted };

// The one way Tarnwick reads a decimal number (the kernel's files, lsof, tmux, the command
// line): the whole of `text` is an optional sign and one or more ASCII digits, nothing
// else. No spaces on either side, no base prefix; leading zeros are fine. "-" is read only
// for signed types, "+" only when `plus` accepts it. Nothing when the text does not read or
// the value does not fit `T`; never an exception.
template <std::integral T>
requires(!std::same_as<T, bool>) constexpr std::optional<T> parseDecimal(
    std::string_view text, PlusSign plus = PlusSign::rejected) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        if (negative ? !std::is_signed_v<T> : plus == PlusSign::rejected) return std::nullopt;
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Towards the sign's end of the range, so that the most negative value reads too.
    T value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<T>(c - '0');
        if (negative) {
            if (value < (std::numeric_limits<T>::min() + digit) / 10) return std::nullopt;
            value = static_cast<T>(value * 10 - digit);
        } else {
            if (value > (std::numeric_limits<T>::max() - digit) / 10) return std::nullopt;
            value = static_cast<T>(value * 10 + digit);
        }
    }
    return value;
}

} // namespace tarnwick
