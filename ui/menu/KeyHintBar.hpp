#pragma once

#include <QWidget>

namespace tarnwick::ui {

// The keys that drive the list while the panel was opened from the keyboard.
class KeyHintBar : public QWidget {
    Q_OBJECT

public:
    explicit KeyHintBar(QWidget* parent = nullptr);

    // The panel's corner radius: the background follows the panel's bottom corners.
    void setBottomCornerRadius(double radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double bottomCornerRadius_ = 0;
};

} // namespace tarnwick::ui
