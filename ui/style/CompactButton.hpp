#pragma once

#include <QAbstractButton>
#include <QColor>

namespace tarnwick::ui {

// A small push button with a text: filled with a tint (the prominent look) or bordered.
class CompactButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Look { filled, bordered };
    static constexpr int controlHeight = 20;

    CompactButton(const QString& objectName, const QString& text, Look look,
                  QWidget* parent = nullptr);

    Look look() const { return look_; }
    // The fill of the filled look; the bordered look ignores it.
    void setTint(QColor tint);
    QColor tint() const { return tint_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Look look_;
    QColor tint_;
    bool hovered_ = false;
    bool keyboardFocus_ = false; // the focus came by Tab: show the ring
};

} // namespace tarnwick::ui
