/*
 * Builds the panel's top row and ties its controls to shared state. The switch writes to Settings
 * and follows its change signal, and the rescan button queues a refresh on ScanCycle. The search
 * button only emits a signal; the owner decides what happens and answers through
 * setSearchVisible(). Colours are applied again after a palette change and whenever the search
 * opens or closes.
 */
#include "ui/menu/HeaderBar.hpp"

#include "state/Navigation.hpp"
#include "state/ScanCycle.hpp"
#include "state/Settings.hpp"
#include "ui/menu/MenuFonts.hpp"
#include "ui/menu/ToggleSwitch.hpp"
#include "ui/style/HoverButton.hpp"
#include "ui/style/InstantTooltip.hpp"
#include "ui/style/Palette.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace tarnwick::ui {

namespace {

constexpr int symbolSize = 16;
constexpr Qt::Alignment tooltipAlignment = Qt::AlignBottom | Qt::AlignRight;
constexpr double tooltipOffset = 24;

QString searchLabel(bool visible) {
    return visible ? "Hide search" : "Search processes";
}

} // namespace

HeaderBar::HeaderBar(Settings& settings, Navigation& navigation, ScanCycle& scanCycle,
                     QWidget* parent)
    : QWidget(parent), settings_(settings), navigation_(navigation), scanCycle_(scanCycle),
      title_(new QLabel("Tarnwick", this)),
      rescan_(new HoverButton("rescanButton", "Rescan ports", this)),
      search_(new HoverButton("searchButton", searchLabel(false), this)),
      showAll_(new ToggleSwitch("showAllSwitch", "Show all", this)) {
    setObjectName("headerBar");
    title_->setObjectName("menuTitle");
    title_->setAccessibleName("Tarnwick");
    title_->setFont(headlineFont());
    for (HoverButton* button : {rescan_, search_})
        button->setIconSize(symbolSize);
    InstantTooltip::attach(rescan_, "Rescan ports", tooltipAlignment, tooltipOffset);
    InstantTooltip::attach(search_, searchLabel(false), tooltipAlignment, tooltipOffset);
    // Starts from the stored setting; later changes arrive through showAllChanged below.
    showAll_->setChecked(settings_.showAll());

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);
    layout->addWidget(title_, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(rescan_, 0, Qt::AlignVCenter);
    layout->addWidget(search_, 0, Qt::AlignVCenter);
    layout->addSpacing(2);
    layout->addWidget(showAll_, 0, Qt::AlignVCenter);

    connect(rescan_, &HoverButton::clicked, this, [this] {
        // A rescan may change which processes are visible, so a pending kill-all confirmation is
        // withdrawn before the refresh is queued.
        navigation_.setIsConfirmingKillAll(false);
        // Started, not awaited: the click returns at once.
        QMetaObject::invokeMethod(&scanCycle_, &ScanCycle::refresh, Qt::QueuedConnection);
    });
    connect(search_, &HoverButton::clicked, this, &HeaderBar::searchButtonClicked);
    connect(showAll_, &ToggleSwitch::clicked, this,
            [this](bool checked) { settings_.setShowAll(checked); });
    // Listening to the setting rather than to the click keeps the switch right when the value is
    // changed elsewhere.
    connect(&settings_, &Settings::showAllChanged, this,
            [this] { showAll_->setChecked(settings_.showAll()); });
    applyPalette();
}

// Keeps the accessible name, the tooltip and the icon colour in step with one flag. The flag is
// stored first because applyPalette() reads it to choose between the accent and the secondary
// colour.
void HeaderBar::setSearchVisible(bool visible) {
    searchVisible_ = visible;
    search_->setAccessibleName(searchLabel(visible));
    InstantTooltip::of(search_)->setText(searchLabel(visible));
    applyPalette();
}

void HeaderBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) applyPalette();
}

void HeaderBar::applyPalette() {
    const Palette colours = Palette::of(*this);
    QPalette palette = title_->palette();
    palette.setColor(QPalette::WindowText, colours.primary);
    // This changes the label's own palette, not the bar's, so no PaletteChange comes back to
    // changeEvent() and no loop starts.
    title_->setPalette(palette);
    rescan_->setSymbol("arrow.clockwise", colours.secondary);
    search_->setSymbol("magnifyingglass", searchVisible_ ? colours.accent : colours.secondary);
}

} // namespace tarnwick::ui
