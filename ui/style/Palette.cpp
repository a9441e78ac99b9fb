#include "ui/style/Palette.hpp"

#include <QWidget>

namespace tarnwick::ui {

namespace {

// `colour` at `amount` over `background`, opaque, so text and tinted glyphs keep crisp edges.
QColor mix(const QColor& colour, const QColor& background, double amount) {
    const auto channel = [&](double a, double b) { return a * amount + b * (1.0 - amount); };
    return QColor::fromRgbF(static_cast<float>(channel(colour.redF(), background.redF())),
                            static_cast<float>(channel(colour.greenF(), background.greenF())),
                            static_cast<float>(channel(colour.blueF(), background.blueF())));
}

} // namespace

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

Palette Palette::of(const QWidget& widget) {
    const QPalette& palette = widget.palette();
    Palette result;
    result.windowBackground = palette.color(QPalette::Window);
    result.primary = palette.color(QPalette::WindowText);
    result.secondary = mix(result.primary, result.windowBackground, 0.55);
    result.tertiary = mix(result.primary, result.windowBackground, 0.35);
    result.accent = palette.color(QPalette::Highlight);
    result.isDark = result.windowBackground.lightnessF() < 0.5;
    // Darker shades on light windows, lighter ones on dark windows: each at least 4.5:1
    // against the window colours of the common light and dark themes.
    if (result.isDark) {
        result.green = QColor(0x4a, 0xd6, 0x6d);
        result.orange = QColor(0xff, 0xa6, 0x3d);
        result.red = QColor(0xff, 0x7a, 0x70);
    } else {
        result.green = QColor(0x1e, 0x7b, 0x34);
        result.orange = QColor(0xb3, 0x4d, 0x00);
        result.red = QColor(0xc4, 0x1e, 0x1e);
    }
    // The light look's red reads white text in both looks (5.9:1).
    result.redFill = QColor(0xc4, 0x1e, 0x1e);
    return result;
}

} // namespace tarnwick::ui
