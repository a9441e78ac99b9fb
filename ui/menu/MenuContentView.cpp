/*
 * Stacks the parts of the panel in one column and coordinates them. The header's search click
 * opens or closes the search bar, the footer's signals are passed outward, and Navigation's
 * signals close the search along with the menu and show or hide the key hints. The height is
 * summed from the parts that are not hidden, and MenuWindowChrome sizes the panel from that sum.
 */
#include "ui/menu/MenuContentView.hpp"

#include "state/TarnwickViewModel.hpp"
#include "ui/menu/FooterBar.hpp"
#include "ui/menu/HeaderBar.hpp"
#include "ui/menu/KeyHintBar.hpp"
#include "ui/menu/ProcessListView.hpp"
#include "ui/menu/RevealBox.hpp"
#include "ui/menu/SearchBar.hpp"
#include "ui/menu/SeparatorLine.hpp"
#include "ui/row/PortRowView.hpp"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace tarnwick::ui {

// The parts are built from navigation_, which is declared before them and therefore already bound.
// The view model's objects are held by reference and must outlive this widget.
MenuContentView::MenuContentView(TarnwickViewModel& viewModel, double width, RowFactory rowFactory,
                                 QWidget* parent)
    : QWidget(parent), navigation_(viewModel.navigation()), width_(width),
      header_(new HeaderBar(viewModel.settings(), navigation_, viewModel.scanCycle(), this)),
      searchBar_(new SearchBar(navigation_)),
      searchReveal_(new RevealBox(searchBar_, Qt::TopEdge, this)),
      list_(new ProcessListView(navigation_, viewModel.settings(), viewModel.actions(),
                                PortRowView::collapsedHeight, maxVisibleRows, std::move(rowFactory),
                                this)),
      listEnd_(new SeparatorLine("listEndSeparator", 0, this)),
      footer_(new FooterBar(navigation_, viewModel.actions(), this)),
      keyHintsTop_(new SeparatorLine("keyHintSeparator", 0, this)), keyHints_(new KeyHintBar),
      keyHintsReveal_(new RevealBox(keyHints_, Qt::BottomEdge, this)) {
    setObjectName("menuContent");
    setFixedWidth(int(width));
    searchReveal_->setObjectName("searchReveal");
    keyHintsReveal_->setObjectName("keyHintReveal");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(searchReveal_);
    layout->addWidget(new SeparatorLine("headerSeparator", 0, this));
    layout->addWidget(list_);
    layout->addWidget(listEnd_);
    layout->addWidget(footer_);
    layout->addWidget(keyHintsTop_);
    layout->addWidget(keyHintsReveal_);
    // Lets eventFilter() see the pointer enter and leave the list.
    list_->installEventFilter(this);

    connect(header_, &HeaderBar::searchButtonClicked, this, &MenuContentView::toggleSearch);
    connect(footer_, &FooterBar::settingsRequested, this, &MenuContentView::settingsRequested);
    connect(footer_, &FooterBar::quitRequested, this, &MenuContentView::quitRequested);
    connect(&navigation_, &Navigation::isMenuOpenChanged, this, &MenuContentView::menuOpenChanged);
    connect(&navigation_, &Navigation::keyboardNavigationActiveChanged, this,
            [this] { keyboardNavigationChanged(true); });
    // Takes over the state Navigation already has, without animation, since no change signal has
    // come yet.
    keyboardNavigationChanged(false);
}

void MenuContentView::setContentWidth(double width) {
    width_ = width;
    // The fraction is cut off, so 320.5 becomes 320; sizeHint() cuts the same way and the two
    // agree.
    setFixedWidth(int(width));
    updateGeometry();
}

int MenuContentView::naturalHeight(int width) const {
    // The parts' own answers rather than the layout's, which a hidden panel leaves stale.
    int height = 0;
    for (int i = 0; i < layout()->count(); ++i) {
        const QWidget* part = layout()->itemAt(i)->widget();
        // Items without a widget are skipped. isHidden() is used because isVisible() is false for
        // every part while the panel itself is closed, which would make the sum 0.
        if (!part || part->isHidden()) continue;
        // A plain sum is enough because the layout has no margins and no spacing; either would
        // have to be added here. Parts of 40, 1, 200, 1 and 36 pixels give 278.
        height +=
            part->hasHeightForWidth() ? part->heightForWidth(width) : part->sizeHint().height();
    }
    return height;
}

QSize MenuContentView::sizeHint() const {
    return {int(width_), naturalHeight(int(width_))};
}

// Only observes: the base class returns false, so the list still receives its events.
bool MenuContentView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::Enter) setContentHovered(true);
    if (watched == list_ && event->type() == QEvent::Leave) setContentHovered(false);
    return QWidget::eventFilter(watched, event);
}

// Closing also empties the search text, so no filter stays active behind a hidden bar, and
// withdraws a pending kill-all confirmation, as the visible rows may change.
void MenuContentView::toggleSearch() {
    if (isSearchVisible_) {
        navigation_.setSearchText("");
        navigation_.setIsConfirmingKillAll(false);
        // Comes after the text is cleared, so what it reads from Navigation no longer carries the
        // filter.
        navigation_.syncSelection(false);
        searchBar_->field().clearFocus();
        isSearchVisible_ = false;
        searchReveal_->setRevealed(false);
        header_->setSearchVisible(false);
        return;
    }
    isSearchVisible_ = true;
    searchReveal_->setRevealed(true);
    header_->setSearchVisible(true);
    // On a later turn, once the click that opened the bar has been handled.
    QPointer<QLineEdit> field(&searchBar_->field());
    // The QPointer turns null if the field is destroyed before the timer fires, and the flag
    // covers a search that was closed again in the meantime.
    QTimer::singleShot(0, this, [this, field] {
        if (field && isSearchVisible_) field->setFocus(Qt::OtherFocusReason);
    });
}

// Resets the view when the menu closes, so the next opening starts without a search bar. An
// opening returns at once.
void MenuContentView::menuOpenChanged() {
    if (navigation_.isMenuOpen()) return;
    isSearchVisible_ = false;
    // The second argument turns the animation off, as the panel is closing anyway.
    searchReveal_->setRevealed(false, false);
    header_->setSearchVisible(false);
    // Cleared by hand, so the flag does not depend on a Leave event reaching the list.
    setContentHovered(false);
    searchBar_->field().clearFocus();
}

void MenuContentView::keyboardNavigationChanged(bool animated) {
    const bool active = navigation_.keyboardNavigationActive();
    keyHintsTop_->setVisible(active);
    keyHintsReveal_->setRevealed(active, animated);
}

void MenuContentView::setContentHovered(bool hovered) {
    // Hints are windows of their own, so the flag orders no drawing; it only follows the
    // pointer.
    isContentHovered_ = hovered;
}

} // namespace tarnwick::ui
