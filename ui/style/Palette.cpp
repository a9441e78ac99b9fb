#include "ui/style/Palette.hpp"

#include <QWidget>

namespace tarnwick::ui {

Palette Palette::of(const QWidget& widget) {
    const QPalette& p = widget.palette();
    Palette result;
    result.accent = p.color(QPalette::Highlight);
    result.primary = p.color(QPalette::WindowText);
    result.secondary = result.primary;
    result.tertiary = result.primary;
    result.windowBackground = p.color(QPalette::Window);
    result.green = Qt::darkGreen;
    result.orange = QColor(255, 149, 0);
    result.red = Qt::red;
    result.isDark = result.windowBackground.lightnessF() < 0.5;
    return result;
}

} // namespace tarnwick::ui
