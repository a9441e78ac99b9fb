#pragma once

#include <QWidget>

namespace tarnwick::ui {

// The drawn hint of an InstantTooltip: one line of text on a rounded, bordered bubble, in a
// window of its own that never takes the pointer or the focus. Where a compositor blends
// windows the bubble has soft corners and a shadow; elsewhere the window is cut to the
// bubble's shape, since its transparent parts would show black. It speaks in the system font
// and the active colours whatever the control under it looks like (bold, monospace, disabled).
class HintBubble : public QWidget {
    Q_OBJECT

public:
    // Room around a blended bubble for its shadow.
    static constexpr int shadowMargin = 6;
    static constexpr int shadowOffsetY = 2;

    HintBubble(const QString& text, const QWidget& styleSource, bool blended);

    QString text() const { return text_; }
    void setText(const QString& text);
    bool isBlended() const { return blended_; }
    QColor textColor() const { return textColor_; }
    // The bubble's own rectangle, without the shadow's room, in this window's coordinates.
    QRect bubbleRect() const;
    QSize bubbleSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor textColor_;
    QColor fillColor_;
    bool blended_;
};

} // namespace tarnwick::ui
