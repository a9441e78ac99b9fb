/*
 * Shows read-only text in an editor stripped of frame, scroll bars and background, and reports a
 * height that follows the wrapped text. A new text, or a resize that leaves the height wrong,
 * calls updateGeometry, and the layout then asks for the height again.
 */
#include "ui/row/SelectableText.hpp"

#include <QTextDocument>

#include <cmath>

namespace tarnwick::ui {

SelectableText::SelectableText(const QString& objectName, const QString& accessibleName,
                               QWidget* parent)
    : QTextEdit(parent) {
    setObjectName(objectName);
    setAccessibleName(accessibleName);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::ClickFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setLineWrapMode(QTextEdit::WidgetWidth);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void SelectableText::setText(const QString& text) {
    // Setting the same text again would drop the user's selection, so a refresh without change
    // stops here.
    if (text == toPlainText()) return;
    setPlainText(text);
    updateGeometry();
}

void SelectableText::setColor(QColor color) {
    QPalette colours = palette();
    colours.setColor(QPalette::Text, color);
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
}

// Measures in a scratch document, leaving the displayed one alone. Margin, font and wrap mode must
// match the widget's, or the text would be cut off or followed by a gap.
int SelectableText::heightForWidth(int width) const {
    QTextDocument measure;
    measure.setDocumentMargin(0);
    measure.setDefaultFont(font());
    QTextOption option = measure.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    measure.setDefaultTextOption(option);
    measure.setPlainText(toPlainText());
    measure.setTextWidth(width);
    return static_cast<int>(std::ceil(measure.size().height()));
}

QSize SelectableText::sizeHint() const {
    // A widget narrower than 40 is measured as if it were 40 wide, which keeps the hint from
    // growing very tall.
    const int width = std::max(this->width(), 40);
    return {40, heightForWidth(width)};
}

QSize SelectableText::minimumSizeHint() const {
    return {40, fontMetrics().height()};
}

void SelectableText::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    // The layout asks heightForWidth only when told the hint changed.
    const int wanted = heightForWidth(width());
    if (wanted != height()) updateGeometry();
}

} // namespace tarnwick::ui
