/*
 * Splits the search text into lower-cased words and keeps the rows whose haystack contains them
 * all. Both sides are lower-cased by the same function, so the comparison is a plain substring
 * search.
 */
#include "state/ProcessSearch.hpp"

#include "base/UnicodeText.hpp"

#include <algorithm>

namespace tarnwick {

std::vector<std::string> searchTerms(std::string_view searchText) {
    std::vector<std::string> terms;
    std::u32string term;
    for (const char32_t c : text::toCodePoints(text::toLower(std::string(searchText)))) {
        if (!text::isWhiteSpace(c)) {
            term += c;
        } else if (!term.empty()) {
            // A term ends at the first white space after it; further white space finds it empty
            // and adds nothing.
            terms.push_back(text::fromCodePoints(term));
            term.clear();
        }
    }
    if (!term.empty()) terms.push_back(text::fromCodePoints(term));
    return terms;
}

std::string searchHaystack(const PortProcess& row) {
    const std::string port = std::to_string(row.port);
    // Port 3000 with pid 412 begins "3000 :3000 412 ". Terms hold no white space, so the spaces
    // keep one from matching across two fields.
    std::string haystack = port + " :" + port + " " + std::to_string(row.pid) + " " +
                           row.displayName + " " + row.command + " " + row.cwd.value_or("") + " " +
                           std::string(rawValue(row.terminal.kind));
    return text::toLower(haystack);
}

std::vector<PortProcess> visibleProcesses(const std::vector<PortProcess>& rows,
                                          const std::vector<std::string>& terms) {
    if (terms.empty()) return rows;
    std::vector<PortProcess> visible;
    for (const auto& row : rows) {
        const std::string haystack = searchHaystack(row);
        if (std::all_of(terms.begin(), terms.end(), [&](const std::string& term) {
                return haystack.find(term) != std::string::npos;
            }))
            visible.push_back(row);
    }
    return visible;
}

} // namespace tarnwick
