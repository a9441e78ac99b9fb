#pragma once

#include <QAbstractButton>

namespace tarnwick::ui {

// A small switch with its caption on the left, drawn in the panel's colours.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int trackWidth = 26;
    static constexpr int trackHeight = 15;
    static constexpr int captionSpacing = 6;

    ToggleSwitch(const QString& objectName, const QString& caption, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace tarnwick::ui
