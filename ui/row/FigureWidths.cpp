/*
 * Turns a shortage of width into cuts: the excess over the available width is taken from the first
 * entry, then from the others in rounds, until nothing is missing or none can give.
 */
#include "ui/row/FigureWidths.hpp"

#include <algorithm>
#include <numeric>

namespace tarnwick::ui {

// Both lists need one entry per item. Hints {50, 40, 40}, minimums {20, 30, 10}, spacing 8 and
// width 92 miss 146 - 92 = 54: the first gives 30, a round with share 12 takes 10 and 12, and the
// last 2 come from the third, which leaves {20, 30, 26}.
std::vector<int> figureWidths(const std::vector<int>& hints, const std::vector<int>& minimums,
                              int spacing, int width) {
    std::vector<int> widths = hints;
    if (widths.empty()) return widths;
    const int gaps = spacing * static_cast<int>(widths.size() - 1);
    int missing = std::accumulate(widths.begin(), widths.end(), gaps) - width;
    if (missing <= 0) return widths;

    const int firstGives = std::min(missing, widths[0] - minimums[0]);
    widths[0] -= std::max(0, firstGives);
    missing -= std::max(0, firstGives);

    // Equal parts from the rest; an item that reaches its minimum leaves the others its share.
    while (missing > 0) {
        std::vector<size_t> giving;
        for (size_t i = 1; i < widths.size(); ++i)
            if (widths[i] > minimums[i]) giving.push_back(i);
        if (giving.empty()) break;
        const int count = static_cast<int>(giving.size());
        // With fewer pixels missing than items giving, the division yields 0 and the loop would
        // never end; hence at least 1.
        int share = std::max(1, missing / count);
        for (size_t i : giving) {
            const int given = std::min({share, widths[i] - minimums[i], missing});
            widths[i] -= given;
            missing -= given;
            if (missing == 0) break;
        }
    }
    return widths;
}

} // namespace tarnwick::ui
