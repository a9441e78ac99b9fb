#pragma once

#include <QColor>
#include <QWidget>

namespace tarnwick::ui {

// One line of text that shortens itself with an ellipsis instead of growing or clipping.
class ElidedLabel : public QWidget {
    Q_OBJECT

public:
    ElidedLabel(const QString& objectName, Qt::TextElideMode mode, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    // The text as drawn now, shortened to the width.
    QString shownText() const;
    void setColor(QColor color);
    QColor color() const { return color_; }
    // The narrowest the layout may make it.
    void setMinimumTextWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_;
    Qt::TextElideMode mode_;
    int minimumTextWidth_ = 0;
};

} // namespace tarnwick::ui
