/*
 * Builds the groups that settings pages are made of: an optional header above a painted box, with
 * rows stacked inside it, plus the caption labels used as notes. Captions are often made without a
 * parent, so their colour can only be settled once a row is added and the box becomes their
 * parent. From then on they recolour themselves on palette events.
 */
#include "ui/settings/SettingsSection.hpp"

#include "ui/menu/MenuFonts.hpp"
#include "ui/style/Palette.hpp"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tarnwick::ui {

namespace {

constexpr int kBoxRadius = 8;

// The rounded box behind a section's rows, a shade off the window colour.
class SectionBox : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        const Palette colours = Palette::of(*this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill = colours.isDark ? colours.windowBackground.lighter(130)
                                           : colours.windowBackground.lighter(104);
        // The half-pixel inset below centres this 1-pixel outline on whole pixels, which keeps it
        // sharp and inside the widget.
        painter.setPen(QPen(withAlpha(colours.primary, 0.12), 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kBoxRadius,
                                kBoxRadius);
    }
};

// Caption labels take the secondary colour of their parent's palette, whenever it changes.
class CaptionLabel : public QLabel {
public:
    using QLabel::QLabel;

    void applyColour() {
        // setPalette sends this label a PaletteChange before it returns, which leads back here
        // through changeEvent; `applying_` stops that recursion. Without a parent there is no
        // palette to read yet.
        if (applying_ || !parentWidget()) return;
        applying_ = true;
        QPalette tint;
        tint.setColor(QPalette::WindowText, Palette::of(*parentWidget()).secondary);
        setPalette(tint);
        applying_ = false;
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange)
            applyColour();
        QLabel::changeEvent(event);
    }

private:
    bool applying_ = false;
};

} // namespace

// `rows_` is built on `box_`, so `box_` has to stay declared first in the class. Child names
// derive from the section's: "refreshSection" gives "refreshSectionHeader" and
// "refreshSectionBox".
SettingsSection::SettingsSection(const QString& objectName, const QString& header, QWidget* parent)
    : QWidget(parent), box_(new SectionBox(this)), rows_(new QVBoxLayout(box_)) {
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (!header.isEmpty()) {
        auto* title = new QLabel(header, this);
        title->setObjectName(objectName + QStringLiteral("Header"));
        title->setAccessibleName(header);
        QFont font = title->font();
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        title->setContentsMargins(4, 0, 0, 0);
        layout->addWidget(title);
    }
    box_->setObjectName(objectName + QStringLiteral("Box"));
    rows_->setContentsMargins(12, 10, 12, 10);
    rows_->setSpacing(6);
    layout->addWidget(box_);
}

void SettingsSection::addRow(QWidget* row) {
    rows_->addWidget(row);
}

void SettingsSection::addRow(QLayout* row) {
    // Widgets already placed in the nested layout become children of the box here.
    rows_->addLayout(row);
}

QLabel* captionLabel(const QString& objectName, const QString& text, QWidget* parent) {
    auto* label = new CaptionLabel(text, parent);
    label->setObjectName(objectName);
    label->setAccessibleName(text);
    label->setWordWrap(true);
    label->setFont(captionFont());
    // Needed when a parent is passed in: the base constructor sets it before changeEvent is
    // overridden, so no event would apply the colour.
    label->applyColour();
    return label;
}

} // namespace tarnwick::ui
