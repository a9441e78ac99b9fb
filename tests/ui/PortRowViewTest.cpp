/*
 * Drives a process row in a panel window with the pointer, the keyboard's selection state and new
 * process data, and checks what the row then shows and sends. Data enters through the constructor
 * or setProcess; selection and the keyboard's pending kill come from the model's shared
 * Navigation; clicks end in fakes that record signals, opened addresses and terminal requests. A
 * Machine is declared before the Panel built on its model, because locals are destroyed in reverse
 * order. Animated or posted effects are waited for, while plain state is checked at once.
 */
#include "ui/row/PortRowView.hpp"

#include "state/TarnwickViewModel.hpp"
#include "tests/support/FakeMachine.hpp"
#include "tests/support/PanelPictures.hpp"
#include "tests/ui/PointerEvents.hpp"
#include "tests/ui/RowFixture.hpp"
#include "ui/row/ElidedLabel.hpp"
#include "ui/row/FigureItem.hpp"
#include "ui/row/SelectableText.hpp"
#include "ui/style/HoverButton.hpp"
#include "ui/style/InstantTooltip.hpp"
#include "ui/style/Palette.hpp"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace tarnwick::ui {
namespace {

using namespace std::chrono_literals;
using testing::hover;
using testing::kWaitMs;

// Reads the closed row back through the object names of its child widgets. Figures are compared as
// the strings on display, such as "1h 0m" and "150 MB", so their formatting is checked along with
// their values.
TEST(PortRowView, ShowsTheFiguresOfItsProcess) {
    Machine machine;
    Panel panel(*machine.model, makeProcess());
    EXPECT_EQ(panel.find<ElidedLabel>("portLabel")->text(), ":3000");
    EXPECT_EQ(panel.tooltipOf("portLabel"), "Listening port");
    EXPECT_EQ(panel.find<ElidedLabel>("nameLabel")->text(), "my-app");

    struct Figure {
        const char* name;
        QString symbol, text, hint;
    };
    const std::vector<Figure> figures{
        {"terminalFigure", "terminal", "iTerm2", "Launched from iTerm2"},
        {"uptimeFigure", "clock", "1h 0m", "Uptime"},
        {"cpuFigure", "cpu", "12%", "CPU usage"},
        {"memoryFigure", "memorychip", "150 MB", "Memory (RSS)"},
        {"energyFigure", "bolt.fill", "High",
         "Energy impact: estimated from CPU time and wakeups in /proc"},
    };
    for (const auto& f : figures) {
        const auto* item = panel.find<FigureItem>(f.name);
        // Fatal, because the next lines go through the pointer. The other checks carry on, and
        // name the figure that was wrong.
        ASSERT_NE(item, nullptr) << f.name;
        EXPECT_EQ(item->symbol(), f.symbol) << f.name;
        EXPECT_EQ(item->text(), f.text) << f.name;
        EXPECT_EQ(panel.tooltipOf(f.name), f.hint) << f.name;
    }
    // The expected colours come from the row's own palette, so the check doesn't depend on a light
    // or dark desktop. High energy impact is red, while 12% CPU stays in the secondary colour.
    const Palette colours = Palette::of(*panel.row);
    EXPECT_EQ(panel.find<FigureItem>("energyFigure")->color(), colours.red);
    EXPECT_EQ(panel.find<FigureItem>("cpuFigure")->color(), colours.secondary);
    EXPECT_EQ(panel.row->height(), PortRowView::collapsedHeight);
    EXPECT_EQ(panel.row->accessibleName(), "Port 3000, my-app");

    // A container's row names its engine where a process names its terminal.
    PortProcess container = makeProcess();
    // With the terminal cleared, the container is the one host left to name. Its engine arrives as
    // "podman" and is shown as "Podman".
    container.terminal = {};
    container.container = ContainerInfo{"3f2a9c", "shop-web-1", "node:20-alpine", "podman"};
    panel.row->setProcess(container);
    const auto* host = panel.find<FigureItem>("terminalFigure");
    EXPECT_EQ(host->symbol(), "shippingbox");
    EXPECT_EQ(host->text(), "Podman");
    EXPECT_EQ(panel.tooltipOf("terminalFigure"), "Runs in Podman");
}

TEST(PortRowView, AFigureThatGrowsWhileHiddenIsShownWhole) {
    // The panel closed, or the row out of view: the uptime moves from "9m" to "10m" unseen.
    struct Case {
        const char* name;
        std::function<void(Panel&, bool)> setShown;
    };
    // Two different ways to be unseen: closing hides the window around a row that is itself still
    // shown, while hiding the row takes it out of an open window's layout. Qt handles layout
    // differently in the two cases, so each is tried.
    const std::vector<Case> cases{
        {"panel closed", [](Panel& p, bool shown) { p.window.setVisible(shown); }},
        {"row hidden", [](Panel& p, bool shown) { p.row->setVisible(shown); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine;
        PortProcess process = makeProcess();
        // The extra 30 seconds keep the age well away from a minute boundary, so a slow run still
        // reads "9m" here and "10m" after the change.
        process.startDate = std::chrono::system_clock::now() - 9min - 30s;
        Panel panel(*machine.model, process);
        const auto* uptime = panel.find<FigureItem>("uptimeFigure");
        ASSERT_EQ(uptime->shownText(), "9m");

        c.setShown(panel, false);
        Panel::settle();
        process.startDate = std::chrono::system_clock::now() - 10min - 30s;
        panel.row->setProcess(process);
        // Settled while still hidden, so that layout work queued by the update runs unseen and the
        // right width has to be there once the item is shown again.
        Panel::settle();
        c.setShown(panel, true);
        Panel::settle();
        EXPECT_EQ(uptime->text(), "10m");
        // text() is the whole figure and shownText() is what fits in the item's width. An item
        // still only as wide as "9m" would pass the line above and fail here.
        EXPECT_EQ(uptime->shownText(), "10m") << "drawn " << uptime->width() << " wide";
    }
}

// A known terminal gets a button that names the application. An unknown one gets an offer of a new
// terminal, named after the last part of the working folder: "my-app" from
// /home/dev/projects/my-app.
TEST(PortRowView, TerminalItemAndButtonFollowTheHost) {
    struct Case {
        TerminalKind kind;
        QString symbol, text, buttonHint;
    };
    const std::vector<Case> cases{
        {TerminalKind::iterm, "terminal", "iTerm2", "Open the iTerm2 tab running this app"},
        {TerminalKind::terminal, "terminal", "Terminal", "Open the Terminal tab running this app"},
        {TerminalKind::cursor, "chevron.left.forwardslash.chevron.right", "Cursor",
         "Activate Cursor"},
        {TerminalKind::vscode, "chevron.left.forwardslash.chevron.right", "VS Code",
         "Activate VS Code"},
        {TerminalKind::unknown, "questionmark.square.dashed", "Unknown",
         "Open a terminal in my-app"},
    };
    Machine machine;
    for (const auto& c : cases) {
        Panel panel(*machine.model, makeProcess(c.kind));
        const auto* item = panel.find<FigureItem>("terminalFigure");
        EXPECT_EQ(item->symbol(), c.symbol);
        EXPECT_EQ(item->text(), c.text);
        EXPECT_EQ(panel.tooltipOf("terminalFigure"), "Launched from " + c.text);
        hover(*panel.row, true);
        EXPECT_EQ(panel.tooltipOf("terminalButton"), c.buttonHint);
        EXPECT_EQ(panel.tooltipOf("openButton"), "Open localhost:3000");
        EXPECT_EQ(panel.tooltipOf("killButton"), "Kill this process");
    }
    // With no host and no folder the new terminal opens where the desktop puts it.
    for (const auto& [cwd, hint] : std::vector<std::pair<std::optional<std::string>, QString>>{
             {std::nullopt, "Open a new terminal"},
             {"/srv/storefront/", "Open a terminal in storefront"},
             {"/", "Open a terminal in /"}}) {
        // The folder's name is the last part of the path, without a trailing slash:
        // "/srv/storefront/" gives "storefront". For "/" that would leave nothing, so the slash
        // itself is shown.
        PortProcess process = makeProcess(TerminalKind::unknown);
        process.cwd = cwd;
        Panel panel(*machine.model, process);
        hover(*panel.row, true);
        EXPECT_EQ(panel.tooltipOf("terminalButton"), hint);
    }
}

TEST(PortRowView, ActionsShowOnHoverOrSelection) {
    Machine machine;
    const PortProcess process = makeProcess();
    Panel panel(*machine.model, process);
    // A pixel near the corner stands for the row's background. It is taken before any hover or
    // selection, as the base for both comparisons below.
    const QColor idle = panel.window.grab().toImage().pixelColor(2, 2);
    EXPECT_FALSE(panel.shows("actionButtons"));

    hover(*panel.row, true);
    EXPECT_TRUE(panel.row->isHovered());
    EXPECT_TRUE(panel.shows("openButton") && panel.shows("terminalButton") &&
                panel.shows("killButton"));
    const QColor hovered = panel.window.grab().toImage().pixelColor(2, 2);
    EXPECT_NE(hovered, idle);
    hover(*panel.row, false);
    EXPECT_FALSE(panel.shows("actionButtons"));

    // Selected by the keyboard, without the pointer: actions and the accent background.
    machine.model->navigation().setKeyboardNavigationActive(true);
    // Both values are needed: the id says which row is meant, and the flag says whether a
    // selection counts at all. The row follows the navigation by itself, with no setProcess call
    // in between.
    machine.model->navigation().setSelectedProcessID(process.id());
    EXPECT_TRUE(panel.row->isSelected());
    EXPECT_FALSE(panel.row->isHovered());
    EXPECT_TRUE(panel.shows("actionButtons"));
    const QColor selected = panel.window.grab().toImage().pixelColor(2, 2);
    const Palette colours = Palette::of(*panel.row);
    // The accent lies over the idle background at 18 percent: a channel of 240 under an accent of
    // 40 gives 240 * 0.82 + 40 * 0.18 = 204. The tolerance of 2 leaves room for rounding in the
    // painting.
    const auto blend = [&](int channel, int accent) {
        return static_cast<int>(std::lround(channel * 0.82 + accent * 0.18));
    };
    EXPECT_NEAR(selected.red(), blend(idle.red(), colours.accent.red()), 2);
    EXPECT_NEAR(selected.green(), blend(idle.green(), colours.accent.green()), 2);
    EXPECT_NEAR(selected.blue(), blend(idle.blue(), colours.accent.blue()), 2);
    EXPECT_EQ(panel.row->accessibleName(), "Port 3000, my-app, selected");

    // Selection without keyboard navigation is no selection.
    machine.model->navigation().setKeyboardNavigationActive(false);
    EXPECT_FALSE(panel.row->isSelected());
    EXPECT_FALSE(panel.shows("actionButtons"));
}

// The confirmation has two sources with separate state. The row's kill button sets confirmingKill
// in the row, and the pointer leaving ends it. The keyboard sets pendingKillID in the navigation,
// which the pointer doesn't touch. showsKillConfirmation is true for either.
TEST(PortRowView, OwnConfirmationEndsWithThePointerKeyboardOneStays) {
    Machine machine;
    const PortProcess process = makeProcess();
    Panel panel(*machine.model, process);

    hover(*panel.row, true);
    QTest::mouseClick(panel.find<QWidget>("killButton"), Qt::LeftButton);
    EXPECT_TRUE(panel.row->confirmingKill());
    EXPECT_TRUE(panel.shows("confirmKillButton") && panel.shows("forceKillButton") &&
                panel.shows("cancelKillButton"));
    EXPECT_FALSE(panel.shows("actionButtons"));
    EXPECT_TRUE(machine.signaller->sent.empty()); // nothing sent yet
    hover(*panel.row, false);
    EXPECT_FALSE(panel.row->confirmingKill());
    EXPECT_FALSE(panel.shows("killConfirmation"));

    machine.model->navigation().setPendingKillID(process.id()); // the keyboard's first K
    EXPECT_TRUE(panel.row->showsKillConfirmation());
    EXPECT_TRUE(panel.shows("killConfirmation"));
    // The same leave that ended the row's own confirmation above, now with the keyboard's one
    // open.
    hover(*panel.row, true);
    hover(*panel.row, false);
    EXPECT_TRUE(panel.shows("killConfirmation"));

    // Cancel has to clear the navigation's id: the row's own flag isn't what holds this
    // confirmation open.
    QTest::mouseClick(panel.find<QWidget>("cancelKillButton"), Qt::LeftButton);
    EXPECT_EQ(machine.model->navigation().pendingKillID(), std::nullopt);
    EXPECT_FALSE(panel.shows("killConfirmation"));
    EXPECT_TRUE(machine.signaller->sent.empty());
}

// Follows a confirmed kill through to the sent signal, the cleared pending id and the emptied
// list. The row dies on the way: the process leaves the list, the list's change signal runs the
// handler below, and the row is deleted before mouseClick returns. Code in the row that handles
// the click must therefore not use the row once it has passed the kill on.
TEST(PortRowView, KillAndForceReachTheViewModel) {
    struct Case {
        const char* button;
        int signal;
    };
    for (const auto& c :
         std::vector<Case>{{"confirmKillButton", SIGTERM}, {"forceKillButton", SIGKILL}}) {
        Machine machine;
        const PortProcess process = makeProcess();
        // The process has to be published first, since its removal is what raises processesChanged
        // with an empty list.
        machine.model->navigation().setProcesses({process});
        Panel panel(*machine.model, process);
        // Like the list, drop the row as soon as its process leaves the published rows.
        QObject::connect(&machine.model->navigation(), &Navigation::processesChanged,
                         panel.row.data(), [&] {
                             // The signal doesn't say what changed, so the row goes only when the
                             // list is empty. The row is also the connection's context object, so
                             // the connection ends with it.
                             if (machine.model->navigation().processes().empty())
                                 delete panel.row.data();
                         });
        // A pending id opens the confirmation without the pointer on the row, so the button can be
        // clicked straight away.
        machine.model->navigation().setPendingKillID(process.id());
        QTest::mouseClick(panel.find<QWidget>(c.button), Qt::LeftButton);
        // panel.row is a guarded pointer that becomes null when the row is deleted. From here on,
        // the checks use the machine and the process copy.
        EXPECT_TRUE(panel.row.isNull()) << c.button;
        EXPECT_EQ(machine.model->navigation().pendingKillID(), std::nullopt);
        ASSERT_EQ(machine.signaller->sent.size(), 1u) << c.button;
        EXPECT_EQ(machine.signaller->sent[0], std::make_pair(process.pid, c.signal));
        EXPECT_TRUE(machine.model->navigation().processes().empty());
    }
}

TEST(PortRowView, OpenAndTerminalReachTheViewModel) {
    Machine machine;
    const PortProcess process = makeProcess();
    Panel panel(*machine.model, process);
    hover(*panel.row, true);

    QTest::mouseClick(panel.find<QWidget>("openButton"), Qt::LeftButton);
    EXPECT_TRUE(machine.opener->urls.empty()); // posted, not run inside the click
    ASSERT_TRUE(QTest::qWaitFor([&] { return !machine.opener->urls.empty(); }, kWaitMs));
    EXPECT_EQ(machine.opener->urls, std::vector<std::string>{"http://localhost:3000"});

    QTest::mouseClick(panel.find<QWidget>("terminalButton"), Qt::LeftButton);
    // The request carries the terminal's kind, its tty, the folder and the pid, all from the row's
    // own process, so that it can single out where this process runs.
    const auto focused = machine.focusesOnce(1);
    ASSERT_EQ(focused.size(), 1u);
    EXPECT_EQ(focused[0].kind, TerminalKind::iterm);
    EXPECT_EQ(focused[0].tty, "pts/3");
    EXPECT_EQ(focused[0].cwd, "/home/dev/projects/my-app");
    EXPECT_EQ(focused[0].pid, 4242);
}

// Opens the details by the left part and closes them by the chevron, with new process data
// arriving in between. The signal count goes from 1 to 2 over the whole run, so those updates must
// not raise expandedChanged.
TEST(PortRowView, LeftPartAndChevronToggleTheDetails) {
    Machine machine;
    PortProcess process = makeProcess();
    // Without a known folder the directory line stays in place and shows a dash.
    process.cwd.reset();
    Panel panel(*machine.model, process);
    QSignalSpy changes(panel.row.data(), &PortRowView::expandedChanged);
    auto* chevron = panel.find<HoverButton>("chevronButton");
    EXPECT_EQ(chevron->accessibleName(), "Expand process details");
    EXPECT_EQ(panel.find<QWidget>("detailsView"), nullptr); // made on first use

    // A click on the name, inside the left part.
    auto* name = panel.find<QWidget>("nameLabel");
    // The click is sent to the row itself, so the row has to judge the position. mapTo turns the
    // centre of the label into the row's coordinates.
    QTest::mouseClick(panel.row, Qt::LeftButton, {},
                      name->mapTo(panel.row.data(), name->rect().center()));
    EXPECT_TRUE(panel.row->isExpanded());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(chevron->accessibleName(), "Collapse process details");
    // The expanded flag and the accessible name change at once, but the arrow's turn and the row's
    // height get there later, so their end values are waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chevron->iconRotation() == 90.0; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return panel.row->height() > 2 * PortRowView::collapsedHeight; }, kWaitMs));
    EXPECT_TRUE(panel.shows("detailsView"));
    EXPECT_EQ(panel.row->accessibleName(), "Port 3000, my-app, expanded");

    const std::vector<std::pair<const char*, QString>> values{
        {"pidValue", "4242"}, {"commandValue", "node"}, {"directoryValue", "\u2014"}};
    for (const auto& [field, text] : values)
        EXPECT_EQ(panel.find<SelectableText>(field)->text(), text) << field;
    EXPECT_FALSE(panel.shows("watcherValue")) << "no watcher, no line for one";
    const std::vector<std::pair<const char*, QString>> figures{
        {"portFigureValue", ":3000"},
        {"uptimeFigureValue", "1h 0m"},
        {"cpuFigureValue", "12%"},
        {"memoryFigureValue", "150 MB"},
        {"energyFigureValue", "High impact"}};
    for (const auto& [field, text] : figures)
        EXPECT_EQ(panel.find<ElidedLabel>(field)->text(), text) << field;

    // New figures for the same row keep it open; the chevron closes it.
    process.cpuPercent = 80;
    // The same process with new figures is an update, not a new row. The open details have to be
    // refreshed as well, since they show their own copy of the CPU figure.
    panel.row->setProcess(process);
    EXPECT_TRUE(panel.row->isExpanded());
    EXPECT_EQ(panel.find<ElidedLabel>("cpuFigureValue")->text(), "80%");
    process.watcher = WatcherInfo{4200, 1, "nodemon"};
    // A watcher that turns up while the details are open adds its line in place, without closing
    // them.
    panel.row->setProcess(process);
    EXPECT_TRUE(panel.row->isExpanded());
    EXPECT_EQ(panel.find<SelectableText>("watcherValue")->text(), "restarted by nodemon");
    EXPECT_TRUE(panel.shows("watcherValue") && panel.shows("watcherLabel"));
    QTest::mouseClick(chevron, Qt::LeftButton);
    EXPECT_FALSE(panel.row->isExpanded());
    EXPECT_EQ(changes.count(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chevron->iconRotation() == 0.0; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.row->height() == PortRowView::collapsedHeight; },
                                kWaitMs));
    EXPECT_FALSE(panel.shows("detailsView"));

    // A click on the actions' side is no tap on the left part.
    hover(*panel.row, true);
    // Two pixels from the right edge, at half the closed height, and again sent to the row rather
    // than to a button, so the row must turn down the position by itself.
    QTest::mouseClick(panel.row, Qt::LeftButton, {},
                      QPoint(panel.row->width() - 2, PortRowView::collapsedHeight / 2));
    EXPECT_FALSE(panel.row->isExpanded());
}

// setProcess keeps the open details and the pending confirmation as long as the process is the
// same one. A new port counts as another process even with the same pid, and clears both;
// otherwise a confirmation begun for one process would carry over to the next.
TEST(PortRowView, AnotherProcessIsAnotherRow) {
    Machine machine;
    PortProcess process = makeProcess();
    Panel panel(*machine.model, process);
    panel.row->setExpanded(true);
    hover(*panel.row, true);
    QTest::mouseClick(panel.find<QWidget>("killButton"), Qt::LeftButton);
    ASSERT_TRUE(panel.row->confirmingKill());

    // 1 << 30 is 1,073,741,824 bytes and reads "1.0 GB" because the units go in steps of 1024; in
    // steps of 1000 it would read 1.1.
    process.memoryBytes = 1ull << 30;
    panel.row->setProcess(process);
    EXPECT_TRUE(panel.row->isExpanded() && panel.row->confirmingKill());
    EXPECT_EQ(panel.find<FigureItem>("memoryFigure")->text(), "1.0 GB");

    process.port = 5173;
    panel.row->setProcess(process);
    EXPECT_FALSE(panel.row->isExpanded());
    EXPECT_FALSE(panel.row->confirmingKill());
    EXPECT_EQ(panel.find<ElidedLabel>("portLabel")->text(), ":5173");
    EXPECT_EQ(panel.tooltipOf("openButton"), "Open localhost:5173");
}

TEST(PortRowView, LongNamesShortenInTheMiddleAndColumnsStayAligned) {
    Machine machine;
    PortProcess shortName = makeProcess();
    PortProcess longName = makeProcess();
    // The highest port number, with five digits against the four of 3000. The two names start at
    // the same place only if the width of the port column doesn't follow its text.
    longName.port = 65535;
    longName.displayName = "a-very-long-project-name-that-cannot-fit-in-one-row-of-the-panel";
    Panel first(*machine.model, shortName);
    Panel second(*machine.model, longName);
    for (Panel* panel : {&first, &second}) {
        // Hovered, so that the columns are compared with the action buttons showing.
        hover(*panel->row, true);
        Panel::settle();
    }
    const auto* name = second.find<ElidedLabel>("nameLabel");
    // The cut is in the middle, so both the start and the end of the name survive; a cut at the
    // end would lose "panel".
    EXPECT_NE(name->shownText(), name->text());
    EXPECT_TRUE(name->shownText().startsWith("a-very"));
    EXPECT_TRUE(name->shownText().endsWith("panel"));
    EXPECT_EQ(first.find<QWidget>("nameLabel")->mapTo(&first.window, QPoint()),
              second.find<QWidget>("nameLabel")->mapTo(&second.window, QPoint()));
    EXPECT_EQ(second.row->height(), PortRowView::collapsedHeight);
    // Even with the wide kill confirmation a long name never makes the row wider than the panel.
    QTest::mouseClick(second.find<QWidget>("killButton"), Qt::LeftButton);
    ASSERT_TRUE(second.row->showsKillConfirmation());
    // 470 is the menu's width in the menu fixture. The minimum is what counts, because a layout
    // won't make the row narrower than that, however much the name could still shorten.
    EXPECT_LE(second.row->minimumSizeHint().width(), 470);
}

// Names, commands and folders come from whatever runs on the machine. Each control or direction
// character becomes one U+FFFD mark instead of being dropped, so its place stays visible, and the
// accessible name gets the same treatment as the label.
TEST(PortRowView, NamesFromTheMachineCannotActOnTheScreen) {
    Machine machine;
    PortProcess process = makeProcess();
    // A right-to-left override would show "exe.txt" reversed; controls could break the line.
    process.displayName = "evil\u202Etxt.exe\x1b[2J\n";
    // The bytes c2 9b are the UTF-8 form of a single control character, U+009B. The command
    // therefore ends in two marks, one for \x07 and one for the pair, not three.
    process.command = "node\tserver\x07\xc2\x9b";
    process.cwd = "/home/dev/\u2066dir\u2069\r";
    Panel panel(*machine.model, process);
    panel.row->setExpanded(true);
    Panel::settle();
    const QString bad = QStringLiteral("\uFFFD");
    // Only the escape character is replaced. The "[2J" after it is ordinary text without it, and
    // stays.
    const QString name = "evil" + bad + "txt.exe" + bad + "[2J" + bad;
    EXPECT_EQ(panel.find<ElidedLabel>("nameLabel")->text(), name);
    EXPECT_EQ(panel.row->accessibleName(), "Port 3000, " + name + ", expanded");
    EXPECT_EQ(panel.find<SelectableText>("commandValue")->text(),
              "node" + bad + "server" + bad + bad);
    EXPECT_EQ(panel.find<SelectableText>("directoryValue")->text(),
              "/home/dev/" + bad + "dir" + bad + bad);
}

TEST(PortRowView, FollowsAPaletteChange) {
    Machine machine;
    Panel panel(*machine.model, makeProcess());
    hover(*panel.row, true);
    // setPalette acts on the whole application, so tests that run later would inherit the dark
    // palette; the current one is kept to be put back.
    const QPalette light = QApplication::palette();
    QApplication::setPalette(testing::darkPanelPalette());
    Panel::settle();
    // Read after the change, so these are the dark palette's colours. A label or button that kept
    // the colour it was built with would differ from them.
    const Palette colours = Palette::of(*panel.row);
    ASSERT_TRUE(colours.isDark);
    EXPECT_EQ(panel.find<ElidedLabel>("portLabel")->color(), colours.accent);
    EXPECT_EQ(panel.find<ElidedLabel>("nameLabel")->color(), colours.primary);
    EXPECT_EQ(panel.find<FigureItem>("energyFigure")->color(), colours.red);
    EXPECT_EQ(panel.find<HoverButton>("openButton")->tint(), colours.primary);
    QApplication::setPalette(light);
}

// Pictures of a row in each state, light and dark, for a person to look at; each keeps the
// row's natural height.
TEST(PortRowView, PicturesOfItsStates) {
    const QPalette original = QApplication::palette();
    for (const auto& [look, palette] : {std::pair{"light", testing::lightPanelPalette()},
                                        std::pair{"dark", testing::darkPanelPalette()}}) {
        QApplication::setPalette(palette);
        // `shape` edits the process before the panel is built from it, and `enter` acts on the
        // finished panel. `shape` does nothing by default, so a state reached by pointer or
        // keyboard alone gives just a name and `enter`.
        struct State {
            const char* name;
            std::function<void(Machine&, Panel&)> enter;
            std::function<void(PortProcess&)> shape = [](PortProcess&) {};
        };
        auto expand = [](Machine&, Panel& p) {
            hover(*p.row, true);
            p.row->setExpanded(true);
        };
        const std::vector<State> states{
            {"idle", [](Machine&, Panel&) {}},
            {"hovered", [](Machine&, Panel& p) { hover(*p.row, true); }},
            {"selected",
             [](Machine& m, Panel& p) {
                 m.model->navigation().setKeyboardNavigationActive(true);
                 // The id is read back from the row, as this step isn't handed the process.
                 m.model->navigation().setSelectedProcessID(p.row->process().id());
             }},
            {"expanded", expand},
            {"expanded-watcher", expand,
             [](PortProcess& p) {
                 p.watcher = WatcherInfo{4200, 1, "nodemon"};
             }},
            {"expanded-container", expand,
             [](PortProcess& p) {
                 p.displayName = "shop / web";
                 p.command = "node:20-alpine";
                 p.container = ContainerInfo{"3f2a9c", "shop-web-1", "node:20-alpine", "docker"};
                 p.terminal = {};
             }},
            {"confirming",
             [](Machine&, Panel& p) {
                 hover(*p.row, true);
                 QTest::mouseClick(p.find<QWidget>("killButton"), Qt::LeftButton);
             }},
        };
        for (const auto& state : states) {
            // A new machine and panel for each picture, so that a selection or an open
            // confirmation doesn't carry over into the next state.
            Machine machine;
            PortProcess process = makeProcess();
            // Much longer than the plain "node" of the fixture's process, so the open details are
            // drawn with a long command unless `shape` replaces it.
            process.command = "/usr/local/bin/node /home/dev/projects/my-app/node_modules/.bin/"
                              "next-server --port 3000";
            state.shape(process);
            Panel panel(*machine.model, process);
            state.enter(machine, panel);
            Panel::settle();
            const QPixmap picture = panel.row->grab();
            // The row must get the full height it asks for, open or closed; with less, part of the
            // details would be cut off.
            EXPECT_EQ(picture.height(), panel.row->sizeHint().height()) << state.name;
            EXPECT_GE(picture.height(), PortRowView::collapsedHeight);
            const QString name =
                QStringLiteral("row-%1-%2")
                    .arg(QString::fromLatin1(state.name), QString::fromLatin1(look));
            // Taken from the window instead of the row, so that the panel's background lies behind
            // the row in the saved picture.
            EXPECT_TRUE(
                testing::savePicture(panel.window.grab(panel.row->geometry()).toImage(), name))
                << name.toStdString();
        }
    }
    QApplication::setPalette(original);
}

} // namespace
} // namespace tarnwick::ui
