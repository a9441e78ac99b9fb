#pragma once

#include <QAbstractButton>
#include <QColor>

namespace tarnwick::ui {

// A button that is only its text: plain (no hover dimming) or on a filled capsule.
class TextButton : public QAbstractButton {
    Q_OBJECT

public:
    TextButton(const QString& objectName, const QString& text, QWidget* parent = nullptr);

    void setTextColor(QColor colour);
    // An invalid colour: no fill.
    void setFillColor(QColor colour);
    QColor fillColor() const { return fill_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QColor text_;
    QColor fill_;
};

} // namespace tarnwick::ui
