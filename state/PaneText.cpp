#include "state/PaneText.hpp"

#include "base/UnicodeText.hpp"

#include <deque>

namespace tarnwick {

namespace {

constexpr char kEscape = '\x1b';

// Skips the escape sequence that starts at `at` (an ESC) and returns the index after it.
size_t skipEscape(std::string_view text, size_t at) {
    size_t i = at + 1;
    if (i >= text.size()) return i;
    const char kind = text[i++];
    if (kind == '[') { // CSI: parameters and intermediates, then one final byte
        while (i < text.size() && !(text[i] >= 0x40 && text[i] <= 0x7e))
            ++i;
        return i < text.size() ? i + 1 : i;
    }
    if (kind == ']' || kind == 'P' || kind == '_' || kind == '^' || kind == 'X') {
        // OSC and the other strings end at BEL or at ESC backslash.
        while (i < text.size()) {
            if (text[i] == '\a') return i + 1;
            if (text[i] == kEscape && i + 1 < text.size() && text[i + 1] == '\\') return i + 2;
            ++i;
        }
        return i;
    }
    // Character set selections and the like take one more byte.
    if ((kind == '(' || kind == ')' || kind == '*' || kind == '+' || kind == '#') &&
        i < text.size())
        return i + 1;
    return i;
}

std::string cleanLine(std::string_view line) {
    std::string plain;
    for (size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (c == kEscape) {
            i = skipEscape(line, i);
        } else if (c == '\r') {
            plain.clear(); // what follows overwrites the line, as on the screen
            ++i;
        } else if (c == '\t') {
            plain += ' ';
            ++i;
        } else {
            plain += c;
            ++i;
        }
    }
    std::string safe = text::displaySafe(plain);
    while (!safe.empty() && safe.back() == ' ')
        safe.pop_back();
    return safe;
}

} // namespace

std::string paneTail(std::string_view captured, size_t count) {
    std::deque<std::string> lines;
    size_t start = 0;
    while (start <= captured.size()) {
        size_t end = captured.find('\n', start);
        if (end == std::string_view::npos) end = captured.size();
        std::string line = cleanLine(captured.substr(start, end - start));
        if (!line.empty()) {
            lines.push_back(std::move(line));
            if (lines.size() > count) lines.pop_front();
        }
        start = end + 1;
    }
    std::string tail;
    for (const auto& line : lines)
        tail += (tail.empty() ? "" : "\n") + line;
    return tail;
}

} // namespace tarnwick
