#pragma once

#include "ui/style/PanelButton.hpp"

#include <QColor>

namespace tarnwick::ui {

// A button that is its text, at the small control size: plain (no hover or pressed look), on
// a filled capsule (the prominent look) or on a bordered one. The capsule's looks lighten on
// hover and darken when pressed.
class TextButton : public PanelButton {
    Q_OBJECT

public:
    enum class Look { plain, filled, bordered };

    TextButton(const QString& objectName, const QString& text, Look look,
               QWidget* parent = nullptr);

    // The filled look's fill, the accent when unset; the other looks ignore it.
    void setFillColor(QColor colour);
    // Unset: white on the fill, the window's text colour otherwise.
    void setTextColor(QColor colour);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    QColor fill_;
    QColor text_;
};

} // namespace tarnwick::ui
