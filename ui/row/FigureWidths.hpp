#pragma once

#include <vector>

namespace tarnwick::ui {

// The widths of items laid side by side, `spacing` apart, in `width`: their hints when they
// fit. Short of room, the first item (the host's name, the least telling figure) gives way
// first, down to its minimum; what is still missing the others give in equal parts, none below
// its minimum. When even the minimums do not fit, the minimums.
std::vector<int> figureWidths(const std::vector<int>& hints, const std::vector<int>& minimums,
                              int spacing, int width);

} // namespace tarnwick::ui
