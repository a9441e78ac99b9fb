#pragma once

#include <QAbstractButton>

class QPainter;

namespace tarnwick::ui {

// What the panel's buttons share: a name for tests and screen readers, the focus by Tab only,
// and the two states their looks follow, the pointer's hover and a focus that came from the
// keyboard (the only one that shows a ring).
class PanelButton : public QAbstractButton {
    Q_OBJECT

public:
    bool isHovered() const { return hovered_; }
    bool hasKeyboardFocus() const { return keyboardFocus_; }

protected:
    PanelButton(const QString& objectName, const QString& accessibleName, QWidget* parent);

    // After each change of isHovered(); repaints unless the look follows it another way.
    virtual void hoverChanged() { update(); }
    // The accent ring just inside `area`, whose corners have `radius`.
    void paintFocusRing(QPainter& painter, const QRectF& area, qreal radius) const;

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool hovered_ = false;
    bool keyboardFocus_ = false;
};

} // namespace tarnwick::ui
