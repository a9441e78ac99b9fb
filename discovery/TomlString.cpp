#include "discovery/TomlString.hpp"

#include "base/UnicodeText.hpp"

namespace tarnwick {

namespace {

// The one-letter escapes of a basic string and the characters they stand for.
constexpr std::string_view kEscapes = "btnfr\"\\";
constexpr std::string_view kEscaped = "\b\t\n\f\r\"\\";

bool isTomlSpace(char c) {
    return c == ' ' || c == '\t';
}

// TOML strings may hold a tab but no other control character unescaped.
bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t') || byte == 0x7f;
}

std::optional<char32_t> hexCodePoint(std::string_view digits) {
    char32_t value = 0;
    for (const char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<char32_t>(digit);
    }
    // Only Unicode scalar values: no surrogates, nothing past U+10FFFF.
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return value;
}

// Reads the basic string whose opening quote `text` has lost; `text` is left after the
// closing one.
std::optional<std::string> readBasic(std::string_view& text) {
    std::string out;
    while (!text.empty()) {
        const char c = text.front();
        text.remove_prefix(1);
        if (c == '"') return out;
        if (isControl(c)) return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (text.empty()) return std::nullopt;
        const char escape = text.front();
        text.remove_prefix(1);
        if (const size_t at = kEscapes.find(escape); at != std::string_view::npos) {
            out += kEscaped[at];
            continue;
        }
        const size_t digits = escape == 'u' ? 4 : escape == 'U' ? 8 : 0;
        if (digits == 0 || text.size() < digits) return std::nullopt;
        const auto point = hexCodePoint(text.substr(0, digits));
        if (!point) return std::nullopt;
        text.remove_prefix(digits);
        text::appendUtf8(out, *point);
    }
    return std::nullopt; // no closing quote on this line
}

std::optional<std::string> readLiteral(std::string_view& text) {
    const size_t end = text.find('\'');
    if (end == std::string_view::npos) return std::nullopt;
    std::string out(text.substr(0, end));
    for (const char c : out)
        if (isControl(c)) return std::nullopt;
    text.remove_prefix(end + 1);
    return out;
}

} // namespace

std::optional<std::string> parseTomlString(std::string_view value) {
    if (!text::isValidUtf8(value)) return std::nullopt;
    while (!value.empty() && isTomlSpace(value.front()))
        value.remove_prefix(1);
    // A multi-line string would need the lines after this one.
    if (value.starts_with("\"\"\"") || value.starts_with("'''")) return std::nullopt;
    if (value.empty() || (value.front() != '"' && value.front() != '\'')) return std::nullopt;
    const char quote = value.front();
    value.remove_prefix(1);
    auto parsed = quote == '"' ? readBasic(value) : readLiteral(value);
    if (!parsed) return std::nullopt;
    while (!value.empty() && isTomlSpace(value.front()))
        value.remove_prefix(1);
    if (!value.empty() && value.front() != '#') return std::nullopt;
    return parsed;
}

} // namespace tarnwick
