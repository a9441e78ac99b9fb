#pragma once

#include <QColor>

class QWidget;

namespace tarnwick::ui {

// The named colours of the panel, taken from a widget's QPalette so that a dark palette on the
// application gives a legible dark panel.
struct Palette {
    QColor accent;
    QColor primary;
    QColor secondary;
    QColor tertiary;
    QColor windowBackground;
    QColor green;
    QColor orange;
    QColor red;
    QColor redFill; // behind white text, as in a filled destructive button
    bool isDark = false;

    static Palette of(const QWidget& widget);
};

// The contrast ratio of two colours, from 1 to 21, as legibility guidelines measure it.
double contrastRatio(const QColor& a, const QColor& b);

// `colour` at `alpha` opacity.
QColor withAlpha(QColor colour, double alpha);

} // namespace tarnwick::ui
