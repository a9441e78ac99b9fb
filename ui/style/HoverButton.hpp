#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QString>

class QVariantAnimation;

namespace tarnwick::ui {

// A button that shows its state only by dimming its label (icon and optional title): no
// background, no border. The whole rectangle takes clicks.
class HoverButton : public QAbstractButton {
    Q_OBJECT

public:
    HoverButton(const QString& objectName, const QString& accessibleName,
                QWidget* parent = nullptr);

    void setSymbol(const QString& systemName, QColor tint);
    void setLabelText(const QString& text);
    void setLabelColor(QColor color);
    void setLabelFont(QFont font);
    void setIconSize(int size);
    void setLabelSpacing(int spacing);

    static double targetOpacity(bool enabled, bool pressed, bool hovered);
    double labelOpacity() const;
    bool isHovered() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void fadeToTarget();

    QString symbolName_;
    QColor tint_;
    QString labelText_;
    QColor labelColor_;
    QFont labelFont_;
    int iconSize_ = 16;
    int labelSpacing_ = 4;
    bool hovered_ = false;
    double opacity_ = 0.6;
    QVariantAnimation* fade_ = nullptr; // made on the first change
};

} // namespace tarnwick::ui
