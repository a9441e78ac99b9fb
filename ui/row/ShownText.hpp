#pragma once

#include "base/UnicodeText.hpp"

#include <QString>

#include <string_view>

namespace tarnwick::ui {

// A name, command or path from the machine as the panel shows it: controls and bidirectional
// overrides cannot act on the screen.
inline QString shownText(std::string_view value) {
    return QString::fromStdString(text::displaySafe(value));
}

} // namespace tarnwick::ui
