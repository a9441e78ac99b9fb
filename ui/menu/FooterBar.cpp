/*
 * Builds a row of controls with settings and help on the left, the kill-all area and quit on the
 * right. Clicks on settings and quit leave as signals for the owner to act on, while help is dealt
 * with here through the URL opener of the process actions. Colours are applied once at the end of
 * construction and again whenever the palette changes.
 */
#include "ui/menu/FooterBar.hpp"

#include "state/Navigation.hpp"
#include "state/ProcessActions.hpp"
#include "ui/menu/HelpPage.hpp"
#include "ui/menu/KillAllArea.hpp"
#include "ui/menu/MenuFonts.hpp"
#include "ui/style/FooterLabelStyle.hpp"
#include "ui/style/HoverButton.hpp"
#include "ui/style/Palette.hpp"
#include "ui/style/TextButton.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QUrl>

namespace tarnwick::ui {

namespace {

constexpr int symbolSize = 12;

} // namespace

FooterBar::FooterBar(Navigation& navigation, ProcessActions& actions, QWidget* parent)
    : QWidget(parent), actions_(actions),
      settings_(new HoverButton("settingsButton", "Settings", this)),
      help_(new HoverButton("helpButton", "Need help?", this)),
      killAll_(new KillAllArea(navigation, actions, this)),
      quit_(new TextButton("quitButton", "Quit", TextButton::Look::plain, this)) {
    setObjectName("footerBar");
    settings_->setLabelText("Settings");
    help_->setLabelText("Need help?");
    for (HoverButton* button : {settings_, help_}) {
        button->setLabelFont(captionFont());
        button->setIconSize(symbolSize);
        applyFooterLabelStyle(*button);
    }
    quit_->setFont(captionFont());

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);
    layout->addWidget(settings_, 0, Qt::AlignVCenter);
    // Comes on top of the layout's own spacing of 8, so the two buttons stand 20 apart.
    layout->addSpacing(12);
    layout->addWidget(help_, 0, Qt::AlignVCenter);
    // Takes up the spare width, which keeps the last two controls at the right edge.
    layout->addStretch(1);
    layout->addWidget(killAll_, 0, Qt::AlignVCenter);
    layout->addWidget(quit_, 0, Qt::AlignVCenter);

    connect(settings_, &HoverButton::clicked, this, &FooterBar::settingsRequested);
    connect(help_, &HoverButton::clicked, this, &FooterBar::openHelp);
    connect(quit_, &TextButton::clicked, this, &FooterBar::quitRequested);
    // The symbols are set nowhere else in the constructor; without this call they would be missing
    // until the first palette change.
    applyPalette();
}

void FooterBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The new colours go to the child controls and not to the bar's own palette, so this does not
    // set off another change here.
    if (event->type() == QEvent::PaletteChange) applyPalette();
}

void FooterBar::openHelp() {
    const QUrl address(helpPageAddress(), QUrl::StrictMode);
    // An empty or malformed address opens nothing.
    if (!address.isValid()) return;
    actions_.urlOpener().open(address.toString(QUrl::FullyEncoded).toStdString());
}

void FooterBar::applyPalette() {
    const Palette colours = Palette::of(*this);
    // The colour is handed over together with the symbol, so a new palette means setting the
    // symbols again.
    settings_->setSymbol("gearshape", colours.primary);
    help_->setSymbol("questionmark.circle", colours.primary);
    for (HoverButton* button : {settings_, help_})
        button->setLabelColor(colours.primary);
    quit_->setTextColor(colours.secondary);
}

} // namespace tarnwick::ui
