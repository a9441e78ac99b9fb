/*
 * Works the menu through its real widgets, found by object name, and checks them together with the
 * view model behind them. The tests put process rows into the navigation state, then click, type
 * or act through the accessibility interfaces, and read back the model, the labels and what the
 * fake machine recorded, such as scans, signals and opened addresses. State flows both ways, so
 * some tests change the model directly and expect the widgets to follow. What happens on a later
 * turn of the event loop, such as focus and animations, has to be awaited; the remaining checks
 * come straight after the act and so also prove that it took effect at once.
 */
#include "tests/support/EventLoopWait.hpp"
#include "tests/ui/MenuFixture.hpp"
#include "ui/menu/HeaderBar.hpp"
#include "ui/menu/KeyHint.hpp"
#include "ui/menu/ProcessListView.hpp"
#include "ui/menu/RevealBox.hpp"
#include "ui/menu/ToggleSwitch.hpp"
#include "ui/style/HoverButton.hpp"
#include "ui/style/InstantTooltip.hpp"
#include "ui/style/TextButton.hpp"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QUrl>

#include <csignal>

#include <gtest/gtest.h>

namespace tarnwick::ui {
namespace {

using testing::MenuFixture;
using testing::rows;

QString tooltipOf(const QWidget& widget) {
    const InstantTooltip* tooltip = InstantTooltip::of(&widget);
    // A marker for no tooltip at all, so that a missing one is told apart from one with an empty
    // text.
    return tooltip ? tooltip->text() : QString("<none>");
}

void click(QWidget& widget) {
    QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.rect().center());
}

TEST(MenuContentView, HeaderTitleButtonsAndSwitch) {
    MenuFixture menu;
    EXPECT_EQ(menu.find<QLabel>("menuTitle").text(), "Tarnwick");
    auto& rescan = menu.find<HoverButton>("rescanButton");
    auto& search = menu.find<HoverButton>("searchButton");
    EXPECT_EQ(rescan.accessibleName(), "Rescan ports");
    EXPECT_EQ(tooltipOf(rescan), "Rescan ports");
    EXPECT_EQ(search.accessibleName(), "Search processes");
    EXPECT_EQ(tooltipOf(search), "Search processes");

    menu.model().navigation().setProcesses(rows(2));
    // Puts a confirmation up so that the rescan click has something to withdraw.
    menu.model().navigation().setIsConfirmingKillAll(true);
    // Scans may have run before this point, so the test waits for the count to rise above this
    // value and not for a fixed number.
    const int scans = menu.machine.sockets->scans();
    click(rescan);
    EXPECT_FALSE(menu.model().navigation().isConfirmingKillAll());
    ASSERT_EVENTUALLY(menu.machine.sockets->scans() > scans);

    auto& showAll = menu.find<ToggleSwitch>("showAllSwitch");
    EXPECT_EQ(showAll.accessibleName(), "Show all");
    EXPECT_FALSE(showAll.isChecked());
    click(showAll);
    EXPECT_TRUE(menu.model().settings().showAll());
    // The other direction: the switch has to follow a setting changed without a click.
    menu.model().settings().setShowAll(false);
    EXPECT_FALSE(showAll.isChecked());
}

TEST(MenuContentView, SearchBarFocusesOnTheNextTurnAndFollowsTheText) {
    MenuFixture menu;
    menu.model().navigation().setProcesses(rows(3));
    auto& search = menu.find<HoverButton>("searchButton");
    auto& field = menu.find<QLineEdit>("searchField");
    auto& clear = menu.find<HoverButton>("clearSearchButton");
    EXPECT_FALSE(menu.content().isSearchVisible());
    EXPECT_FALSE(field.isVisible());

    click(search);
    EXPECT_TRUE(menu.content().isSearchVisible());
    EXPECT_TRUE(field.isVisible());
    // Must stay ahead of the wait below: once the event loop turns, the field gets its focus and
    // this could no longer be seen.
    EXPECT_FALSE(field.hasFocus()); // not within the click
    ASSERT_EVENTUALLY(field.hasFocus());
    EXPECT_TRUE(menu.model().navigation().isSearchFieldFocused());
    EXPECT_EQ(search.accessibleName(), "Hide search");
    EXPECT_EQ(tooltipOf(search), "Hide search");
    EXPECT_EQ(field.placeholderText(), "Search by port, process, command...");
    EXPECT_EQ(clear.accessibleName(), "Clear search");
    EXPECT_FALSE(clear.isVisible());

    // Goes through the key events of the field; the list keeps its rows because the text matches
    // at least one of the three processes.
    QTest::keyClicks(&field, "3001");
    EXPECT_EQ(menu.model().navigation().searchText(), "3001");
    EXPECT_TRUE(clear.isVisible());
    EXPECT_EQ(menu.content().list().variant(), ProcessListView::Variant::rows);

    // Set after typing, so it is the clear button that has to withdraw the confirmation.
    menu.model().navigation().setIsConfirmingKillAll(true);
    click(clear);
    EXPECT_EQ(menu.model().navigation().searchText(), "");
    EXPECT_EQ(field.text(), "");
    EXPECT_FALSE(menu.model().navigation().isConfirmingKillAll());
    EXPECT_FALSE(clear.isVisible());
    // Clicking the clear button leaves the focus in the field, so typing can go on at once.
    EXPECT_TRUE(field.hasFocus());

    // The view model's own clearing reaches the field.
    QTest::keyClicks(&field, "zzz");
    EXPECT_EQ(menu.content().list().variant(), ProcessListView::Variant::noMatch);
    menu.model().navigation().setSearchText("");
    EXPECT_EQ(field.text(), "");

    QTest::keyClicks(&field, "300");
    // The same button hides the bar again and throws the typed text away, so no filter stays
    // behind unseen.
    click(search);
    EXPECT_FALSE(menu.content().isSearchVisible());
    EXPECT_EQ(menu.model().navigation().searchText(), "");
    EXPECT_FALSE(menu.model().navigation().isSearchFieldFocused());
    EXPECT_EQ(search.accessibleName(), "Search processes");
    // The bar counts as hidden at once, while the field itself disappears a little later and has
    // to be awaited.
    ASSERT_EVENTUALLY(!field.isVisible());
}

TEST(MenuContentView, AScreenReadersActionsAndEditsGoWhereClicksAndKeysGo) {
    MenuFixture menu;
    menu.model().navigation().setProcesses(rows(3));
    auto& showAll = menu.find<ToggleSwitch>("showAllSwitch");
    // Qt keeps the interface and owns it, so the test must not delete it.
    QAccessibleInterface* toggle = QAccessible::queryAccessibleInterface(&showAll);
    ASSERT_NE(toggle, nullptr);
    ASSERT_NE(toggle->actionInterface(), nullptr);
    EXPECT_EQ(toggle->role(), QAccessible::CheckBox);
    EXPECT_EQ(toggle->text(QAccessible::Name), "Show all");
    EXPECT_TRUE(toggle->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::toggleAction()));
    // Two toggles, on and back off, each compared in three places: the setting, the switch and the
    // state a screen reader is told.
    for (const bool expected : {true, false}) {
        toggle->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(menu.model().settings().showAll(), expected) << "the setting, not only the look";
        EXPECT_EQ(showAll.isChecked(), expected);
        // The state's flag is a bit-field, hence the conversion before it is compared with a bool.
        EXPECT_EQ(bool(toggle->state().checked), expected);
    }

    click(menu.find<HoverButton>("searchButton"));
    auto& field = menu.find<QLineEdit>("searchField");
    QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(&field);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit->editableTextInterface(), nullptr);
    // These edits bypass key events. The text goes from empty to 3001, then all four characters
    // are replaced by zzz, then those three are deleted, and the model's search text has to follow
    // each step.
    edit->editableTextInterface()->insertText(0, "3001");
    EXPECT_EQ(menu.model().navigation().searchText(), "3001");
    EXPECT_EQ(menu.content().list().variant(), ProcessListView::Variant::rows);
    edit->editableTextInterface()->replaceText(0, 4, "zzz");
    EXPECT_EQ(menu.model().navigation().searchText(), "zzz");
    EXPECT_EQ(menu.content().list().variant(), ProcessListView::Variant::noMatch);
    edit->editableTextInterface()->deleteText(0, 3);
    EXPECT_EQ(menu.model().navigation().searchText(), "");
    // Setting the whole value at once is another way in than the edit calls above and has to reach
    // the model too.
    edit->setText(QAccessible::Value, "3002");
    EXPECT_EQ(menu.model().navigation().searchText(), "3002");
}

TEST(MenuContentView, ClosingTheMenuHidesTheSearchBar) {
    MenuFixture menu;
    auto& field = menu.find<QLineEdit>("searchField");
    click(menu.find<HoverButton>("searchButton"));
    ASSERT_EVENTUALLY(field.hasFocus());
    QEvent enter(QEvent::Enter);
    // The event is sent by hand and handled before the call returns, so the hover state can be
    // read on the next line.
    QApplication::sendEvent(&menu.content().list(), &enter);
    EXPECT_TRUE(menu.content().isContentHovered());

    // Closing takes effect without waiting: the field is checked at once here, whereas hiding it
    // with the search button needs a wait.
    menu.model().navigation().setIsMenuOpen(false);
    EXPECT_FALSE(menu.content().isSearchVisible());
    EXPECT_FALSE(menu.content().isContentHovered());
    EXPECT_FALSE(field.isVisible());
    EXPECT_FALSE(field.hasFocus());
    EXPECT_FALSE(menu.model().navigation().isSearchFieldFocused());

    menu.model().navigation().setIsMenuOpen(true);
    // Lets pending work run after reopening, so a search bar that came back late would be caught.
    testing::settle();
    EXPECT_FALSE(menu.content().isSearchVisible());
    EXPECT_FALSE(field.isVisible());
}

TEST(MenuContentView, KillAllNamesItsTargetsAndAsksFirst) {
    struct Case {
        int devServers, others;
        QString label, tooltip;
        bool enabled;
    };
    // Only dev servers count as targets: two other processes alone leave the button disabled, and
    // three dev servers beside one other give a count of 3.
    const std::vector<Case> cases{
        {0, 0, "Kill all", "No visible dev ports to kill", false},
        {0, 2, "Kill all", "No visible dev ports to kill", false},
        {3, 1, "Kill all (3)", "Kill visible dev ports only", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        MenuFixture menu;
        auto list = rows(c.devServers);
        // The last argument marks the row as no dev server, which keeps it out of the count.
        for (int i = 0; i < c.others; ++i)
            list.push_back(testing::row(500 + i, 5432 + i, "postgres", false));
        menu.model().navigation().setProcesses(list);
        auto& killAll = menu.find<HoverButton>("killAllButton");
        EXPECT_EQ(killAll.accessibleName(), c.label);
        EXPECT_EQ(tooltipOf(killAll), c.tooltip);
        EXPECT_EQ(killAll.isEnabled(), c.enabled);
        // Qt does not pass clicks to a disabled widget, so the confirmation must appear exactly in
        // the row where the button is enabled.
        click(killAll);
        EXPECT_EQ(menu.model().navigation().isConfirmingKillAll(), c.enabled);
    }
}

TEST(MenuContentView, KillAllConfirmationAndCancel) {
    MenuFixture menu;
    menu.model().navigation().setProcesses(rows(3));
    auto& killAll = menu.find<HoverButton>("killAllButton");
    auto& confirm = menu.find<TextButton>("confirmKillAllButton");
    auto& cancel = menu.find<HoverButton>("cancelKillAllButton");
    EXPECT_FALSE(confirm.isVisible());
    EXPECT_EQ(confirm.text(), "Confirm kill all");
    EXPECT_EQ(cancel.accessibleName(), "Cancel kill all");

    auto& footer = menu.find<QWidget>("footerBar");
    // The layout has to come to rest first, or the heights kept for comparison would be passing
    // ones.
    testing::settle();
    const int footerHeight = footer.height();
    const int reported = menu.reportedHeight();
    // A single kill is left waiting for its confirmation, to show that asking to kill all replaces
    // it.
    menu.model().navigation().setPendingKillID(rows(3)[0].id());
    click(killAll);
    testing::settle();
    // The confirmation takes the footer's height as it is: nothing moves under the pointer.
    EXPECT_EQ(footer.height(), footerHeight);
    EXPECT_EQ(menu.reportedHeight(), reported);
    EXPECT_TRUE(menu.model().navigation().isConfirmingKillAll());
    EXPECT_EQ(menu.model().navigation().pendingKillID(), std::nullopt);
    EXPECT_FALSE(killAll.isVisible());
    EXPECT_TRUE(confirm.isVisible());
    EXPECT_TRUE(cancel.isVisible());

    click(cancel);
    EXPECT_FALSE(menu.model().navigation().isConfirmingKillAll());
    EXPECT_TRUE(killAll.isVisible());
    EXPECT_FALSE(confirm.isVisible());
    // Neither asking nor cancelling may signal a process; only the confirm button below does.
    EXPECT_TRUE(menu.machine.signaller->sent.empty());

    // Escape in the view model clears it too, and the footer follows.
    click(killAll);
    menu.model().navigation().setIsConfirmingKillAll(false);
    EXPECT_TRUE(killAll.isVisible());

    // Confirming takes two clicks in this order, since the confirm button is visible only after
    // the first. Each of the three processes then gets one signal.
    click(killAll);
    click(confirm);
    EXPECT_EQ(menu.machine.signaller->sent.size(), 3u);
    for (const auto& [pid, signal] : menu.machine.signaller->sent)
        EXPECT_EQ(signal, SIGTERM) << pid;
    EXPECT_FALSE(menu.model().navigation().isConfirmingKillAll());
    EXPECT_TRUE(killAll.isVisible());
    // Once the kill has been sent there is no target left to offer, so the count leaves the label
    // and the button is disabled.
    EXPECT_FALSE(killAll.isEnabled());
    EXPECT_EQ(killAll.accessibleName(), "Kill all");
}

TEST(MenuContentView, FooterSettingsHelpAndQuit) {
    MenuFixture menu;
    // The footer only asks: both buttons end in a signal of the window chrome, and whoever listens
    // there does the work.
    QSignalSpy settings(&menu.chrome, &MenuWindowChrome::settingsRequested);
    QSignalSpy quit(&menu.chrome, &MenuWindowChrome::quitRequested);
    auto& settingsButton = menu.find<HoverButton>("settingsButton");
    auto& help = menu.find<HoverButton>("helpButton");
    auto& quitButton = menu.find<TextButton>("quitButton");
    EXPECT_EQ(settingsButton.accessibleName(), "Settings");
    EXPECT_EQ(help.accessibleName(), "Need help?");
    EXPECT_EQ(quitButton.text(), "Quit");
    // 12 more than the row's spacing lies between Settings and help.
    EXPECT_GE(help.geometry().left() - settingsButton.geometry().right(), 12);

    click(settingsButton);
    click(quitButton);
    EXPECT_EQ(settings.count(), 1);
    EXPECT_EQ(quit.count(), 1);

    click(help);
    // Fatal on failure, because the next line reads the first element.
    ASSERT_EQ(menu.machine.opener->urls.size(), 1u);
    const QString address = QString::fromStdString(menu.machine.opener->urls[0]);
    // Strict parsing turns a badly formed address into an invalid one instead of repairing it, so
    // the validity check means something.
    const QUrl url(address, QUrl::StrictMode);
    EXPECT_TRUE(url.isValid());
    EXPECT_TRUE(url.isLocalFile());
    // The query has to be parsed apart from the path; if its question mark were escaped into the
    // file name, this and the path check would both fail.
    EXPECT_EQ(url.query(), "help=1");
    EXPECT_TRUE(url.path().endsWith("/share/tarnwick/help/index.html")) << address.toStdString();
}

TEST(MenuContentView, KeyHintsWhileTheKeyboardDrivesTheList) {
    MenuFixture menu;
    auto& separator = menu.find<QWidget>("keyHintSeparator");
    auto& reveal = menu.find<RevealBox>("keyHintReveal");
    EXPECT_FALSE(separator.isVisible());
    EXPECT_FALSE(reveal.isVisible());

    menu.model().navigation().setKeyboardNavigationActive(true);
    EXPECT_TRUE(separator.isVisible());
    // Being revealed is the goal and is set at once, while the progress takes time to reach 1.0
    // and is awaited.
    EXPECT_TRUE(reveal.isRevealed());
    ASSERT_EVENTUALLY_EQ(reveal.progress(), 1.0);
    QStringList hints;
    // Joins key and label with a space, as O and Open into "O Open"; the order of the hints counts
    // in the comparison too.
    for (const KeyHint* hint : reveal.findChildren<KeyHint*>())
        hints << hint->key() + " " + hint->label();
    EXPECT_EQ(hints, (QStringList{"↑↓ Navigate", "O Open", "T Terminal", "K Kill", "Esc Close"}));

    menu.model().navigation().setKeyboardNavigationActive(false);
    EXPECT_FALSE(separator.isVisible());
    // The separator goes at once, but the box stays visible until it has finished closing.
    ASSERT_EVENTUALLY(!reveal.isVisible());
}

} // namespace
} // namespace tarnwick::ui
