#pragma once

#include "ui/menu/RowFactory.hpp"

#include <QSizeF>
#include <QWidget>

namespace tarnwick {
class TarnwickViewModel;
}

namespace tarnwick::ui {

class MenuContentView;

// The root of the panel: the content at a fixed width and its natural height, on a rounded
// background with a hairline border. It signals every new measured size, which the panel
// around it follows.
class MenuWindowChrome : public QWidget {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 10;

    // Without a factory the rows are PortRowViews of the view model.
    MenuWindowChrome(TarnwickViewModel& viewModel, double width, QWidget* parent = nullptr,
                     RowFactory rowFactory = {});

    // Called only when the width wanted changes: it measures the content again.
    void setMenuWidth(double width);
    double menuWidth() const { return width_; }
    // The natural size of the content at `width`.
    QSizeF sizeThatFits(double width) const;
    MenuContentView& content() { return *content_; }

    // Translucent where a compositor can blend the panel with what is behind it, opaque
    // otherwise.
    void setTranslucent(bool translucent);
    bool isTranslucent() const { return translucent_; }

    QSize sizeHint() const override;

signals:
    // Each new natural size of the content at the menu width, first on a turn after it is made.
    void contentSizeChanged(QSizeF size);
    void settingsRequested();
    void quitRequested();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void measure();

    double width_;
    MenuContentView* content_;
    QSizeF reported_;
    bool translucent_ = false;
};

} // namespace tarnwick::ui
