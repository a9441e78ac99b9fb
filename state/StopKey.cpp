/*
 * Builds the text key that names what a kill stops, and checks such keys when they arrive as text.
 * parseStopKey accepts the two forms that stopKey writes and returns the text unchanged, so both
 * sides can compare keys as plain strings.
 */
#include "state/StopKey.hpp"

#include <algorithm>

namespace tarnwick {

namespace {

bool isDigits(std::string_view text, size_t most) {
    return !text.empty() && text.size() <= most &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The slash's position is also the length of the engine name, so that name has 1 to 16 lowercase
// letters. The id has 1 to 64 lowercase hex digits; a second slash fails as a non-hex character.
bool isEngineId(std::string_view text) {
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos || slash == 0 || slash > 16) return false;
    const auto engine = text.substr(0, slash);
    const auto id = text.substr(slash + 1);
    return std::all_of(engine.begin(), engine.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
           !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

} // namespace

std::string stopKey(const PortProcess& row) {
    // The container wins over the pid, so all rows of one container share a key whatever process
    // they list.
    if (row.container) return "container:" + row.container->key();
    return "pid:" + std::to_string(row.pid) + "@" + std::to_string(row.startTicks);
}

std::optional<std::string> parseStopKey(std::string_view text) {
    if (text.starts_with("container:")) {
        if (!isEngineId(text.substr(10))) return std::nullopt;
        return std::string(text);
    }
    if (!text.starts_with("pid:")) return std::nullopt;
    const auto rest = text.substr(4);
    const size_t at = rest.find('@');
    // The npos test must come first, since npos + 1 wraps to 0. In "pid:412@98765" the rest splits
    // at 3 into "412" and "98765"; a second @ would fail the digit check.
    if (at == std::string_view::npos || !isDigits(rest.substr(0, at), 10) ||
        !isDigits(rest.substr(at + 1), 20))
        return std::nullopt;
    return std::string(text);
}

} // namespace tarnwick
