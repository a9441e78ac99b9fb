/*
 * Switches one slot of the footer between a "Kill all" button and a confirm and cancel pair.
 * Whether it is confirming is kept in Navigation, not here: clicks write that flag or call
 * ProcessActions, and Navigation's signals lead back to follow(), which sets the label, the
 * enabled state and the visibility afresh. The number of targets is asked of ProcessActions each
 * time it is needed.
 */
#include "ui/menu/KillAllArea.hpp"

#include "state/Navigation.hpp"
#include "state/ProcessActions.hpp"
#include "ui/menu/MenuFonts.hpp"
#include "ui/style/FooterLabelStyle.hpp"
#include "ui/style/HoverButton.hpp"
#include "ui/style/InstantTooltip.hpp"
#include "ui/style/Palette.hpp"
#include "ui/style/TextButton.hpp"

#include <QEvent>
#include <QHBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarnwick::ui {

namespace {

constexpr int symbolSize = 12;

// Of two label colours, the one that stands out more on `fill`.
QColor legibleOn(const QColor& fill, const QColor& a, const QColor& b) {
    // On equal contrast the first colour wins.
    return contrastRatio(fill, a) >= contrastRatio(fill, b) ? a : b;
}

} // namespace

KillAllArea::KillAllArea(Navigation& navigation, ProcessActions& actions, QWidget* parent)
    : QWidget(parent), navigation_(navigation), actions_(actions),
      killAll_(new HoverButton("killAllButton", "Kill all", this)),
      confirm_(new TextButton("confirmKillAllButton", "Confirm kill all", TextButton::Look::filled,
                              this)),
      cancel_(new HoverButton("cancelKillAllButton", "Cancel kill all", this)) {
    setObjectName("killAllArea");
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    killAll_->setLabelFont(captionFont());
    killAll_->setIconSize(symbolSize);
    killAll_->setProperty("destructive", true);
    applyFooterLabelStyle(*killAll_);
    InstantTooltip::attach(killAll_, "No visible dev ports to kill", Qt::AlignTop | Qt::AlignRight,
                           -24);
    confirm_->setFont(captionFont());
    cancel_->setIconSize(symbolSize);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(killAll_, 0, Qt::AlignVCenter);
    layout->addWidget(confirm_, 0, Qt::AlignVCenter);
    layout->addWidget(cancel_, 0, Qt::AlignVCenter);

    connect(killAll_, &HoverButton::clicked, this, [this] {
        // Counts again at the click instead of relying on the enabled state that follow() set
        // last.
        if (actions_.killAllTargetCount() == 0) return;
        // The pending single kill is withdrawn first, so that it and the kill-all do not wait for
        // confirmation together.
        navigation_.setPendingKillID(std::nullopt);
        navigation_.setIsConfirmingKillAll(true);
    });
    // The confirming flag is not touched here; the pair stays until Navigation reports that the
    // flag has changed.
    connect(confirm_, &TextButton::clicked, this, [this] { actions_.killAllVisibleDevServers(); });
    connect(cancel_, &HoverButton::clicked, this,
            [this] { navigation_.setIsConfirmingKillAll(false); });
    // Each of these can alter the target count or the confirming state. The braces deduce a single
    // type, so a signal added here must have the same signature as the others.
    for (auto signal : {&Navigation::processesChanged, &Navigation::searchTextChanged,
                        &Navigation::isConfirmingKillAllChanged})
        connect(&navigation_, signal, this, &KillAllArea::follow);
    applyPalette();
    // The connections report only later changes, so the first state is read by hand.
    follow();
}

// Asks the three buttons directly, because a layout leaves hidden widgets out of its own hint.
// Hints of 22, 26 and 20 give 26 whichever buttons are showing.
int KillAllArea::steadyHeight() const {
    return std::max({killAll_->sizeHint().height(), confirm_->sizeHint().height(),
                     cancel_->sizeHint().height()});
}

QSize KillAllArea::sizeHint() const {
    // Only the height is held steady; the width still comes from the layout and so follows the
    // visible buttons.
    return {QWidget::sizeHint().width(), steadyHeight()};
}

QSize KillAllArea::minimumSizeHint() const {
    return {QWidget::minimumSizeHint().width(), steadyHeight()};
}

void KillAllArea::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) applyPalette();
}

void KillAllArea::follow() {
    const size_t targets = actions_.killAllTargetCount();
    const QString label =
        targets == 0 ? QString("Kill all") : QString("Kill all (%1)").arg(targets);
    // Three targets give "Kill all (3)"; with none the number is dropped and the button is
    // disabled.
    killAll_->setLabelText(label);
    killAll_->setAccessibleName(label);
    killAll_->setEnabled(targets > 0);
    InstantTooltip::of(killAll_)->setText(targets == 0 ? "No visible dev ports to kill"
                                                       : "Kill visible dev ports only");
    const bool confirming = navigation_.isConfirmingKillAll();
    killAll_->setVisible(!confirming);
    confirm_->setVisible(confirming);
    cancel_->setVisible(confirming);
}

void KillAllArea::applyPalette() {
    const Palette colours = Palette::of(*this);
    killAll_->setSymbol("xmark.octagon", colours.primary);
    killAll_->setLabelColor(colours.primary);
    // This label sits on the red fill rather than on the panel, so its colour is chosen by
    // contrast with that red.
    confirm_->setTextColor(legibleOn(colours.red, colours.windowBackground, colours.primary));
    confirm_->setFillColor(colours.red);
    cancel_->setSymbol("xmark", colours.primary);
}

} // namespace tarnwick::ui
