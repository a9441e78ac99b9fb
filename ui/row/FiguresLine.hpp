#pragma once

#include <QWidget>

#include <vector>

namespace tarnwick::ui {

class FigureItem;

// The row's line of five figures, which shortens the host's name before the figures when the
// row is short of room.
class FiguresLine : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 8;

    explicit FiguresLine(QWidget* parent = nullptr);

    // Takes the item as a child and places it after the others.
    void addItem(FigureItem* item);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeItems();

    std::vector<FigureItem*> items_;
};

} // namespace tarnwick::ui
