/*
 * Turns argument text into checked ports, port ranges and seconds. The port parsers share
 * parseNumber's range check, and secondsOption builds on parseSeconds. A parser that refuses its
 * text returns nothing and leaves the message to the caller; only secondsOption writes its own
 * usage error.
 */
#include "app/cli/Arguments.hpp"

#include "base/Decimal.hpp"
#include "base/UnicodeText.hpp"

#include <charconv>
#include <cmath>

namespace tarnwick::cli {

std::optional<int64_t> parseNumber(std::string_view text, int64_t low, int64_t high) {
    const auto value = parseDecimal<int64_t>(text);
    if (!value || *value < low || *value > high) return std::nullopt;
    return value;
}

std::optional<int64_t> parsePort(std::string_view text) {
    if (text.starts_with(':')) text.remove_prefix(1);
    return parseNumber(text, 1, 65535);
}

std::optional<PortRange> parsePortRange(std::string_view text) {
    const size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
        const auto port = parsePort(text);
        if (!port) return std::nullopt;
        return PortRange{*port, *port};
    }
    // Only the low end may carry a colon: ":8000-8010" is taken, "8000-:8010" is not.
    const auto low = parsePort(text.substr(0, dash));
    const auto high = parseNumber(text.substr(dash + 1), 1, 65535);
    if (!low || !high || *high < *low) return std::nullopt;
    return PortRange{*low, *high};
}

std::optional<double> parseSeconds(std::string_view text, double most) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so "5s" yields 5 with text left
    // over and is refused here. It also reads "inf" and "nan", hence the check for a finite value.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value) || value < 0 || value > most)
        return std::nullopt;
    return value;
}

SecondsOption secondsOption(const std::vector<std::string>& args, size_t& i,
                            std::string_view command, std::string_view name, double most,
                            std::ostream& err) {
    const std::string& arg = args[i];
    const std::string joined = std::string(name) + "=";
    if (arg != name && !arg.starts_with(joined)) return {};
    if (arg == name && i + 1 == args.size()) {
        err << "tarnwick " << command << ": " << name << " needs a number of seconds\n";
        return {.present = true, .seconds = std::nullopt};
    }
    // The separate form moves the caller's index onto the value, so the caller's own loop step
    // goes past it; `--timeout=5` leaves the index alone.
    const std::string value = arg == name ? args[++i] : arg.substr(joined.size());
    const auto seconds = parseSeconds(value, most);
    if (!seconds)
        err << "tarnwick " << command << ": " << name << " takes seconds from 0 to " << most
            << ", not '" << text::displaySafe(value) << "'\n";
    return {.present = true, .seconds = seconds};
}

} // namespace tarnwick::cli
