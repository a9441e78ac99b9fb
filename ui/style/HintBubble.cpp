#include "ui/style/HintBubble.hpp"

#include "ui/style/Palette.hpp"
#include "ui/style/RoundedRect.hpp"
#include "ui/style/TextWidth.hpp"

#include <QApplication>
#include <QPainter>

namespace tarnwick::ui {

namespace {
constexpr int kPaddingX = 8;
constexpr int kPaddingY = 4;
constexpr qreal kRadius = 6;
constexpr int kFontPixels = 11;
} // namespace

HintBubble::HintBubble(const QString& text, const QWidget& styleSource, bool blended)
    // Not Qt::ToolTip: on X11 a tool-tip window mapped under the pointer still sends the
    // control beneath a Leave, and the hint would hide itself at once. An override-redirect
    // tool window with an empty input shape leaves the pointer with the control.
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus),
      blended_(blended) {
    setObjectName(QStringLiteral("instantTooltipHint"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (blended_) setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    QFont hintFont = QApplication::font();
    hintFont.setPixelSize(kFontPixels);
    setFont(hintFont);
    const QPalette& palette = styleSource.palette();
    textColor_ = palette.color(QPalette::Active, QPalette::WindowText);
    fillColor_ = palette.color(QPalette::Active, QPalette::Window);
    setText(text);
}

void HintBubble::setText(const QString& text) {
    text_ = text;
    setAccessibleName(text);
    const QSize bubble = bubbleSize();
    if (blended_) {
        setFixedSize(bubble.width() + 2 * shadowMargin,
                     bubble.height() + 2 * shadowMargin + shadowOffsetY);
    } else {
        setFixedSize(bubble);
        setMask(roundedRegion(QRectF(QPointF(0, 0), QSizeF(bubble)), kRadius));
    }
    update();
}

QSize HintBubble::bubbleSize() const {
    const QFontMetrics metrics(font());
    return {textWidth(font(), text_) + 2 * kPaddingX, metrics.height() + 2 * kPaddingY};
}

QRect HintBubble::bubbleRect() const {
    const int margin = blended_ ? shadowMargin : 0;
    return {QPoint(margin, margin), bubbleSize()};
}

void HintBubble::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bubble = bubbleRect();

    // A soft shadow, black at 25 % in all, spread over a few widening rings below the bubble.
    painter.setPen(Qt::NoPen);
    const int rings = blended_ ? 5 : 0;
    for (int ring = rings; ring >= 1; --ring) {
        const qreal grow = ring * (shadowMargin - 1) / qreal(rings);
        painter.setBrush(QColor(0, 0, 0, 64 / (rings + 1)));
        painter.drawRoundedRect(
            bubble.translated(0, shadowOffsetY).adjusted(-grow, -grow, grow, grow), kRadius + grow,
            kRadius + grow);
    }

    paintRoundedRect(painter, bubble, kRadius, fillColor_, withAlpha(textColor_, 0.15));

    painter.setPen(textColor_);
    painter.drawText(bubble.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY),
                     Qt::AlignCenter | Qt::TextSingleLine, text_);
}

} // namespace tarnwick::ui
