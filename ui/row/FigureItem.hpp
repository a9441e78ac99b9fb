#pragma once

#include <QColor>
#include <QWidget>

namespace tarnwick::ui {

// One figure of a row's figures line: a symbol and a short text, 2 apart, in one colour.
class FigureItem : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 2;

    FigureItem(const QString& objectName, QWidget* parent = nullptr);

    void setContent(const QString& symbol, const QString& text, QColor color);
    QString symbol() const { return symbol_; }
    QString text() const { return text_; }
    // The text as drawn now, shortened to the room the item has.
    QString shownText() const;
    QColor color() const { return color_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int iconSize() const;

    QString symbol_;
    QString text_;
    QColor color_;
};

} // namespace tarnwick::ui
