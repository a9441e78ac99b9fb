/*
 * Cuts the text that tmux prints into lines and turns each line into a pane or a client pid. A
 * line of the wrong shape is skipped without spoiling the others.
 */
#include "terminal/TmuxOutput.hpp"

#include "base/Decimal.hpp"

namespace tarnwick::tmux {

namespace {

// The views point into `text`, so its buffer must outlive them. The last line counts with or
// without a newline.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty()) out.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

// Unlike empty lines, empty fields are kept: "a  b" gives "a", "" and "b". A missing value thus
// cannot shift later ones into its place.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    while (true) {
        const size_t space = line.find(' ');
        out.push_back(line.substr(0, space));
        if (space == std::string_view::npos) break;
        line.remove_prefix(space + 1);
    }
    return out;
}

} // namespace

std::vector<TmuxPane> parsePanes(std::string_view output, const std::string& socket) {
    std::vector<TmuxPane> panes;
    for (const auto line : lines(output)) {
        const auto f = fields(line);
        if (f.size() != 4 || f[0].empty() || f[2].empty() || f[3].empty()) continue;
        panes.push_back(TmuxPane{socket, std::string(f[0]), std::string(f[1]), std::string(f[2]),
                                 std::string(f[3])});
    }
    return panes;
}

std::vector<int32_t> parseClientPids(std::string_view output) {
    std::vector<int32_t> pids;
    for (const auto line : lines(output)) {
        if (const auto pid = parseDecimal<int32_t>(line); pid && *pid > 1) pids.push_back(*pid);
    }
    return pids;
}

} // namespace tarnwick::tmux
