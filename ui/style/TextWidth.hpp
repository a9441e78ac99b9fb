#pragma once

#include <QFont>
#include <QString>

namespace tarnwick::ui {

// The room one line of text needs, rounded up: QFontMetrics rounds to the nearest pixel, and
// a text given that much room is drawn elided or clipped by its last fraction of a pixel.
int textWidth(const QFont& font, const QString& text);

} // namespace tarnwick::ui
