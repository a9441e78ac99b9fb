#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QTimer;
class QWidget;

namespace tarnwick::ui {

class HintBubble;

// A hover hint shown after a short fixed wait, drawn over its neighbours and transparent to
// the pointer. Owned by the widget it decorates.
class InstantTooltip : public QObject {
    Q_OBJECT

public:
    static constexpr int delayMs = 150;

    // A second attach to the same widget updates the hint it already has.
    static InstantTooltip* attach(QWidget* target, const QString& text, Qt::Alignment alignment,
                                  double verticalOffset);
    static InstantTooltip* of(const QWidget* target);
    // Whether a compositor blends windows: then hints get soft corners and a shadow. Off
    // until the shell says so, since unblended transparency shows black.
    static void setDesktopCompositing(bool compositing);

    void setText(const QString& text);
    QString text() const;
    bool isShowing() const;
    QWidget* hint() const;

    ~InstantTooltip() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    InstantTooltip(QWidget* target, const QString& text, Qt::Alignment alignment,
                   double verticalOffset);
    void startWait();
    void show();
    void hide();
    void place();
    // Where the bubble's top left corner goes, on the screen.
    QPoint bubbleOrigin(QSize bubble) const;

    QWidget* target_;
    QString text_;
    Qt::Alignment alignment_;
    double verticalOffset_;
    QTimer* wait_ = nullptr;    // made on the first hover
    QPointer<HintBubble> hint_; // exists only while shown
};

} // namespace tarnwick::ui
