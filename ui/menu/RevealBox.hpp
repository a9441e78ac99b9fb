#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace tarnwick::ui {

// Shows and hides one child by growing or shrinking to its height while it fades, so the bar
// slides in from `edge`. Hidden entirely once it has shrunk to nothing.
class RevealBox : public QWidget {
    Q_OBJECT

public:
    static constexpr int durationMs = 150;

    RevealBox(QWidget* child, Qt::Edge edge, QWidget* parent = nullptr);

    void setRevealed(bool revealed, bool animated = true);
    bool isRevealed() const { return revealed_; }
    double progress() const { return progress_; }
    QWidget& child() { return *child_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setProgress(double progress);
    int childHeight() const;
    void placeChild();

    QWidget* child_;
    Qt::Edge edge_;
    QGraphicsOpacityEffect* fade_;
    QVariantAnimation* animation_;
    bool revealed_ = false;
    double progress_ = 0;
};

} // namespace tarnwick::ui
