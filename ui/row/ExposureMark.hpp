#pragma once

#include <QColor>
#include <QWidget>

namespace tarnwick::ui {

// The small "network" symbol beside the name of a server that other machines can reach, with
// the address they reach it on as its hint. Hidden for a server on loopback only.
class ExposureMark : public QWidget {
    Q_OBJECT

public:
    static constexpr int symbolSize = 11;

    explicit ExposureMark(QWidget* parent = nullptr);

    // The first reachable address, or empty for none.
    void setAddress(const QString& address);
    void setColor(QColor color);
    QString hintText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString address_;
    QColor color_;
};

} // namespace tarnwick::ui
