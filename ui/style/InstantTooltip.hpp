#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QTimer;
class QWidget;

namespace tarnwick::ui {

// A hover hint shown after a short fixed wait, drawn over its neighbours and transparent to
// the pointer. Owned by the widget it decorates.
class InstantTooltip : public QObject {
    Q_OBJECT

public:
    static constexpr int delayMs = 150;

    static InstantTooltip* attach(QWidget* target, const QString& text, Qt::Alignment alignment,
                                  double verticalOffset);
    static InstantTooltip* of(const QWidget* target);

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
    void show();
    void hide();

    QWidget* target_;
    QString text_;
    Qt::Alignment alignment_;
    double verticalOffset_;
    QTimer* wait_ = nullptr; // made on the first hover
    QPointer<QWidget> hint_; // exists only while shown
};

} // namespace tarnwick::ui
