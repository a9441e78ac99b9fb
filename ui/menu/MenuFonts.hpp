#pragma once

#include <QFont>

// The panel's named text styles, in logical pixels on the application's font family.
namespace tarnwick::ui {

QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal);
QFont headlineFont();
QFont calloutFont();
QFont captionFont();
QFont caption2Font();

} // namespace tarnwick::ui
