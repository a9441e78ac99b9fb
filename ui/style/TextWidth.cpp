/*
 * Rounds a text's advance up to whole pixels, so 40.2 becomes 41 and still fits.
 */
#include "ui/style/TextWidth.hpp"

#include <QFontMetricsF>

#include <cmath>

namespace tarnwick::ui {

int textWidth(const QFont& font, const QString& text) {
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

} // namespace tarnwick::ui
