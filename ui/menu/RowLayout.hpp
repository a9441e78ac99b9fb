#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// The arithmetic of the lazily built list: where each row starts, which rows a band of the
// virtual content touches, and the scroll offset that centres a row.
namespace tarnwick::ui {

// tops[i] is where row i starts; tops[n] is the height of the whole list.
std::vector<int> rowTops(const std::vector<int>& heights);

// The half-open range of rows that overlap [y0, y1).
std::pair<size_t, size_t> rowsInBand(const std::vector<int>& tops, int y0, int y1);

// The scroll offset that puts the middle of a row in the middle of the viewport, kept within
// what the content allows.
int centredOffset(int rowTop, int rowHeight, int viewportHeight, int contentHeight);

} // namespace tarnwick::ui
