/*
 * Checks how symbols are drawn and how the interface's colours are derived from a widget's
 * palette. The symbol tests render real pixmaps and count their pixels with one shared helper, so
 * they judge size, ink and tint by the result. They need the icons to be present as Qt resources.
 * The palette test sets up a widget in a light and a dark look, then measures hue, contrast and
 * distance from the window's colour instead of comparing fixed values.
 */
#include "ui/style/SymbolIcon.hpp"
#include "ui/style/Palette.hpp"

#include <QApplication>
#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace tarnwick::ui {
namespace {

// Each name is also the name of an SVG file among the resources. A symbol that is not in this list
// is not covered by the loop below, so new ones have to be added here.
const QStringList kSymbols{"arrow.clockwise",
                           "magnifyingglass",
                           "xmark.circle.fill",
                           "gearshape",
                           "questionmark.circle",
                           "xmark.octagon",
                           "xmark",
                           "powerplug",
                           "powerplug.fill",
                           "terminal",
                           "chevron.left.forwardslash.chevron.right",
                           "questionmark.square.dashed",
                           "clock",
                           "cpu",
                           "memorychip",
                           "bolt.fill",
                           "arrow.up.forward.app",
                           "chevron.right"};

// Counts the drawn pixels, and those not of the tint's colour.
std::pair<int, int> inked(const QPixmap& pixmap, QColor tint) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int drawn = 0, offColour = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Faint edge pixels are left out because their colour is not exact. In premultiplied
            // storage at alpha 10, one step of a channel stands for about 25 once alpha is divided
            // out, far beyond the tolerance of 2; from alpha 200 up it is little more than 1.
            if (c.alpha() < 200) continue;
            ++drawn;
            // Two steps per channel allow for rounding while still catching a glyph that keeps a
            // colour of its own.
            if (std::abs(c.red() - tint.red()) > 2 || std::abs(c.green() - tint.green()) > 2 ||
                std::abs(c.blue() - tint.blue()) > 2)
                ++offColour;
        }
    return {drawn, offColour};
}

TEST(SymbolIcon, EverySymbolHasItsOwnGlyphAndDrawsTintedAtScale) {
    const QColor tint(0x20, 0x80, 0xd0);
    for (const QString& name : kSymbols) {
        EXPECT_TRUE(QFile::exists(":/tarnwick/icons/" + name + ".svg")) << name.toStdString();
        // A size of 16 at scale 2 must give 32 by 32 device pixels, and the pixmap must carry the
        // ratio so that it is still laid out as 16.
        const QPixmap pixmap = symbolPixmap(name, tint, 16, 2.0);
        EXPECT_EQ(pixmap.size(), QSize(32, 32)) << name.toStdString();
        EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
        const auto [drawn, offColour] = inked(pixmap, tint);
        // Out of 1024 pixels, a low bar that thin glyphs can pass and an empty picture cannot.
        EXPECT_GT(drawn, 20) << name.toStdString();
        EXPECT_EQ(offColour, 0) << name.toStdString();
    }
}

TEST(SymbolIcon, IconRendersAtTheAskedScaleAndUnknownNamesDrawNothing) {
    const QIcon icon = symbolIcon("cpu", Qt::red);
    EXPECT_EQ(icon.pixmap(QSize(10, 10), 2.0).size(), QSize(20, 20));
    EXPECT_GT(inked(icon.pixmap(QSize(10, 10), 2.0), Qt::red).first, 10);
    // An unknown name may give an empty or a fully transparent pixmap; the count is 0 for both.
    EXPECT_EQ(inked(symbolPixmap("no.such.symbol", Qt::red, 16, 1.0), Qt::red).first, 0);
}

TEST(Palette, FollowsTheWidgetsPalette) {
    struct Case {
        QColor window, text;
        bool dark;
    };
    const std::vector<Case> cases{{QColor(0xf0, 0xf0, 0xf0), Qt::black, false},
                                  {QColor(0x2a, 0x2a, 0x2a), QColor(0xee, 0xee, 0xee), true}};
    for (const auto& c : cases) {
        QWidget widget;
        QPalette palette = widget.palette();
        palette.setColor(QPalette::Window, c.window);
        palette.setColor(QPalette::WindowText, c.text);
        palette.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xe8));
        widget.setPalette(palette);
        const Palette colours = Palette::of(widget);
        EXPECT_EQ(colours.isDark, c.dark);
        EXPECT_EQ(colours.primary, c.text);
        EXPECT_EQ(colours.windowBackground, c.window);
        // The highlight's hue, as legible as text on the window needs (4.5:1).
        EXPECT_LE(std::abs(colours.accent.hslHue() - QColor(0x30, 0x8c, 0xe8).hslHue()), 4);
        // Relative luminance, from 0 for black to 1 for white: each channel is made linear first
        // and then weighted by how bright it looks.
        const auto luminance = [](const QColor& c) {
            const auto linear = [](double v) {
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) +
                   0.0722 * linear(c.blueF());
        };
        const double a = luminance(colours.accent), w = luminance(c.window);
        // The lighter colour goes on top whichever it is, so one formula serves both looks. Black
        // on white would give 1.05 / 0.05 = 21, the highest possible.
        EXPECT_GE((std::max(a, w) + 0.05) / (std::min(a, w) + 0.05), 4.5);
        // Secondary and tertiary lie between text and window, tertiary nearer the window.
        const auto distance = [&](QColor a) {
            // Lightness here runs from 0 to 255. In the light look black text is 240 from the
            // window, in the dark look the text is 238 - 42 = 196 away.
            return std::abs(a.lightness() - c.window.lightness());
        };
        EXPECT_LT(distance(colours.tertiary), distance(colours.secondary));
        EXPECT_LT(distance(colours.secondary), distance(colours.primary));
        // Being the nearest to the window, tertiary needs a lower limit of its own so that it does
        // not fade into it.
        EXPECT_GT(distance(colours.tertiary), 40);
        // The status colours stand out from the window in both looks.
        for (const QColor& status : {colours.green, colours.orange, colours.red})
            EXPECT_GT(std::abs(status.lightness() - c.window.lightness()), 70);
    }
}

} // namespace
} // namespace tarnwick::ui
