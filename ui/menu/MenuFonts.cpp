/*
 * Each style copies the application font and changes only its pixel size and weight, so the family
 * and other attributes follow the application.
 */
#include "ui/menu/MenuFonts.hpp"

#include <QGuiApplication>

namespace tarnwick::ui {

QFont systemFont(int pixelSize, QFont::Weight weight) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont headlineFont() {
    return systemFont(14, QFont::DemiBold);
}
QFont calloutFont() {
    return systemFont(13);
}
QFont captionFont() {
    return systemFont(11);
}
QFont caption2Font() {
    return systemFont(11);
}

} // namespace tarnwick::ui
