/*
 * Keeps a text field and the navigation's search text equal in both directions. Typing goes from
 * the field to the navigation, whose searchTextChanged signal comes back to followSearchText() to
 * update the field and the clear button. Each direction compares before it writes, and this is
 * what ends the round trip. Colours are resolved from the palette, so they are applied again
 * whenever it changes.
 */
#include "ui/menu/SearchBar.hpp"

#include "state/Navigation.hpp"
#include "ui/menu/MenuFonts.hpp"
#include "ui/style/HoverButton.hpp"
#include "ui/style/Palette.hpp"
#include "ui/style/RoundedRect.hpp"
#include "ui/style/SymbolIcon.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace tarnwick::ui {

namespace {

constexpr int outerSide = 12;
constexpr int outerBottom = 8;
constexpr int innerSide = 10;
constexpr int innerVertical = 7;
constexpr int symbolSize = 13;
constexpr double cornerRadius = 8;

} // namespace

SearchBar::SearchBar(Navigation& navigation, QWidget* parent)
    : QWidget(parent), navigation_(navigation), glass_(new QLabel(this)),
      field_(new QLineEdit(this)),
      clear_(new HoverButton("clearSearchButton", "Clear search", this)) {
    setObjectName("searchBar");
    glass_->setObjectName("searchBarImage");
    field_->setObjectName("searchField");
    field_->setAccessibleName("Search processes");
    field_->setPlaceholderText("Search by port, process, command...");
    field_->setFrame(false);
    field_->setFont(systemFont(12));
    field_->setClearButtonEnabled(false);
    field_->installEventFilter(this);
    clear_->setIconSize(symbolSize);
    clear_->hide();

    auto* layout = new QHBoxLayout(this);
    // The margins add the gap around the backing to the padding within it: 12 + 10 = 22 at the
    // sides and 8 + 7 = 15 below, but only 7 above, where the backing touches the widget's edge.
    // paintEvent() insets the backing by the same outer values, so the two must change together.
    layout->setContentsMargins(outerSide + innerSide, innerVertical, outerSide + innerSide,
                               outerBottom + innerVertical);
    layout->setSpacing(8);
    layout->addWidget(glass_, 0, Qt::AlignVCenter);
    layout->addWidget(field_, 1, Qt::AlignVCenter);
    layout->addWidget(clear_, 0, Qt::AlignVCenter);

    // Every change of the field's text, typed or made through a screen reader's editing,
    // filters; the navigation's own changes come back equal and stop here.
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.toStdString() != navigation_.searchText())
            navigation_.setSearchText(text.toStdString());
    });
    connect(clear_, &HoverButton::clicked, this, [this] {
        // The text is changed through the navigation, and the field follows by the signal. Focus
        // then returns to the field, so typing can go on after the click.
        navigation_.setSearchText("");
        navigation_.setIsConfirmingKillAll(false);
        navigation_.syncSelection(false);
        field_->setFocus(Qt::OtherFocusReason);
    });
    connect(&navigation_, &Navigation::searchTextChanged, this, &SearchBar::followSearchText);
    // Connecting does not replay earlier changes, so text already in the navigation is fetched
    // once here.
    followSearchText();
    applyPalette();
}

void SearchBar::paintEvent(QPaintEvent*) {
    const QColor primary = Palette::of(*this).primary;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF backing = QRectF(rect()).adjusted(outerSide, 0, -outerSide, -outerBottom);
    paintRoundedRect(painter, backing, cornerRadius, withAlpha(primary, 0.06),
                     withAlpha(primary, 0.12));
}

void SearchBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) applyPalette();
}

bool SearchBar::eventFilter(QObject* watched, QEvent* event) {
    // The events are only observed: passing them on lets the field still handle its own focus.
    if (watched == field_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        navigation_.setIsSearchFieldFocused(event->type() == QEvent::FocusIn);
    return QWidget::eventFilter(watched, event);
}

void SearchBar::followSearchText() {
    const QString text = QString::fromStdString(navigation_.searchText());
    // Setting the text moves the cursor to the end and clears the undo history, so doing it for
    // equal text would disturb someone typing in the middle of a word.
    if (field_->text() != text) field_->setText(text);
    clear_->setVisible(!text.isEmpty());
}

void SearchBar::applyPalette() {
    const Palette colours = Palette::of(*this);
    glass_->setPixmap(
        symbolPixmap("magnifyingglass", colours.secondary, symbolSize, devicePixelRatioF()));
    QPalette palette = field_->palette();
    // A transparent base lets the backing painted by the bar show through the field.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, colours.primary);
    palette.setColor(QPalette::PlaceholderText, colours.tertiary);
    field_->setPalette(palette);
    clear_->setSymbol("xmark.circle.fill", colours.tertiary);
}

} // namespace tarnwick::ui
