#include "ui/style/Palette.hpp"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tarnwick::ui {

namespace {

// Relative luminance, of sRGB channels.
double luminance(const QColor& c) {
    const auto linear = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// `colour` at `amount` over `background`, opaque, so text and tinted glyphs keep crisp edges.
QColor mix(const QColor& colour, const QColor& background, double amount) {
    const auto channel = [&](double a, double b) { return a * amount + b * (1.0 - amount); };
    return QColor::fromRgbF(static_cast<float>(channel(colour.redF(), background.redF())),
                            static_cast<float>(channel(colour.greenF(), background.greenF())),
                            static_cast<float>(channel(colour.blueF(), background.blueF())));
}

// A theme's highlight is made for filled selections, and may be too dark (or light) for text
// on the window: brightened (or darkened) just enough to read at 4.5:1.
QColor legibleAccent(const QColor& accent, const QColor& window, bool dark) {
    const QColor toward = dark ? QColor(Qt::white) : QColor(Qt::black);
    QColor shown = accent;
    for (double amount = 0.05; contrastRatio(shown, window) < 4.5 && amount <= 1.0; amount += 0.05)
        shown = mix(toward, accent, amount);
    return shown;
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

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
    result.isDark = result.windowBackground.lightnessF() < 0.5;
    result.accent =
        legibleAccent(palette.color(QPalette::Highlight), result.windowBackground, result.isDark);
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
