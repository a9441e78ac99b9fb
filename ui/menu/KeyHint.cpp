/*
 * Measures and paints a key cap with its label beside it, without child widgets. sizeHint and
 * paintEvent both take the cap from capSize, so the space asked for matches what is drawn. Colours
 * are read from the palette at each paint, so none are stored.
 */
#include "ui/menu/KeyHint.hpp"

#include "ui/menu/MenuFonts.hpp"
#include "ui/style/Palette.hpp"
#include "ui/style/RoundedRect.hpp"

#include <QPainter>

namespace tarnwick::ui {

namespace {

// Padding per side: a key 8 wide and 14 high gets a cap of 18 by 16.
constexpr int capPaddingX = 5;
constexpr int capPaddingY = 1;
constexpr int spacing = 4;
constexpr double capRadius = 4;

QFont keyFont() {
    return systemFont(11, QFont::DemiBold);
}
QFont labelFont() {
    return systemFont(10);
}

} // namespace

KeyHint::KeyHint(const QString& key, const QString& label, QWidget* parent)
    : QWidget(parent), key_(key), label_(label) {
    setObjectName("keyHint");
    setAccessibleName(key + " " + label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize KeyHint::capSize() const {
    const QFontMetrics metrics(keyFont());
    return {metrics.horizontalAdvance(key_) + 2 * capPaddingX, metrics.height() + 2 * capPaddingY};
}

QSize KeyHint::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    const QSize cap = capSize();
    return {cap.width() + spacing + metrics.horizontalAdvance(label_),
            std::max(cap.height(), metrics.height())};
}

void KeyHint::paintEvent(QPaintEvent*) {
    const Palette colours = Palette::of(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSize size = capSize();
    // Dividing by 2.0 keeps half pixels: a cap 16 high in a height of 19 starts at 1.5.
    const QRectF cap(0, (height() - size.height()) / 2.0, size.width(), size.height());
    paintRoundedRect(painter, cap, capRadius, withAlpha(colours.primary, 0.1));
    painter.setPen(colours.primary);
    painter.setFont(keyFont());
    painter.drawText(cap, Qt::AlignCenter, key_);
    painter.setPen(colours.secondary);
    painter.setFont(labelFont());
    // QRectF::right() is x plus width, so the label starts exactly spacing after the cap and gets
    // the remaining width.
    painter.drawText(QRectF(cap.right() + spacing, 0, width() - cap.right() - spacing, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, label_);
}

} // namespace tarnwick::ui
