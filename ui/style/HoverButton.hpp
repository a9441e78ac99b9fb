#pragma once

#include "ui/style/PanelButton.hpp"

#include <QColor>
#include <QFont>
#include <QString>

class QVariantAnimation;

namespace tarnwick::ui {

// A button that shows its state only by dimming its label (icon and optional title): no
// background, no border. The whole rectangle takes clicks.
class HoverButton : public PanelButton {
    Q_OBJECT

public:
    static constexpr int fadeMs = 120;

    HoverButton(const QString& objectName, const QString& accessibleName,
                QWidget* parent = nullptr);

    void setSymbol(const QString& systemName, QColor tint);
    void setLabelText(const QString& text);
    void setLabelColor(QColor color); // the title's colour; the tint when unset
    void setLabelFont(QFont font);
    void setIconSize(int size);
    void setLabelSpacing(int spacing);
    // Turns the icon about its centre, clockwise.
    void setIconRotation(double degrees);

    QString symbol() const { return symbolName_; }
    QColor tint() const { return tint_; }
    double iconRotation() const { return rotation_; }

    // Opacity of the label: disabled 0.35, pressed 0.4, hovered 1.0, otherwise 0.6.
    static double targetOpacity(bool enabled, bool pressed, bool hovered);
    double labelOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hoverChanged() override;
    void changeEvent(QEvent* event) override;

private:
    void fadeToTarget();
    QFont effectiveFont() const;

    QString symbolName_;
    QColor tint_;
    QString labelText_;
    QColor labelColor_;
    QFont labelFont_;
    bool hasLabelFont_ = false;
    int iconSize_ = 16;
    int labelSpacing_ = 4;
    double rotation_ = 0;
    double opacity_ = 0.6;
    QVariantAnimation* fade_ = nullptr; // made on the first change while shown
};

} // namespace tarnwick::ui
