#pragma once

#include <QWidget>

namespace tarnwick::ui {

// A one-pixel horizontal rule in the panel's separator colour, from `leftInset` to the right
// edge.
class SeparatorLine : public QWidget {
    Q_OBJECT

public:
    static constexpr int thickness = 1;

    explicit SeparatorLine(const QString& objectName, int leftInset = 0, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {leftInset_, thickness}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int leftInset_;
};

} // namespace tarnwick::ui
