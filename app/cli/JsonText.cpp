/*
 * Appends JSON strings and numbers to a growing text, with no document built in between.
 */
#include "app/cli/JsonText.hpp"

#include <charconv>
#include <cmath>

namespace tarnwick::cli {

void appendJsonString(std::string& out, std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    size_t plain = 0; // start of the run not yet copied
    for (size_t i = 0; i < utf8.size(); ++i) {
        // Unsigned, so that the bytes of multi-byte characters, 0x80 and up, compare above 0x20
        // and are copied as they are instead of being taken for controls.
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        // Copies the run before the special byte and starts the next one after it: in a"b the
        // quote at index 1 copies one byte and sets plain to 2.
        out.append(utf8, plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    out.append(utf8, plain);
    out += '"';
}

void appendJsonNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    const std::string_view text(buffer, static_cast<size_t>(end - buffer));
    out += text;
    // A whole value such as 3.0 is written as "3" by to_chars and becomes "3.0" here; 1e+30 has
    // its exponent already.
    if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void appendJsonNumber(std::string& out, int64_t value) {
    char buffer[24];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void appendJsonNumber(std::string& out, uint64_t value) {
    char buffer[24];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

} // namespace tarnwick::cli
