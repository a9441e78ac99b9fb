/*
 * Presents one process as a list row and turns pointer input into expansion and process actions.
 * setProcess() replaces the stored process and passes it on to the labels, the figures and, once
 * they exist, the action area and the details block. Hover, selection and kill confirmation meet
 * in refreshState(), which derives the action area's mode from them, so a change to one of them
 * must end there. Taps and the chevron lead to toggleExpanded(), whose animation drives
 * setExpansionProgress(). The action area's signals come back to the row, which asks
 * ProcessActions to act; a kill goes there only after the confirmation.
 */
#include "ui/row/PortRowView.hpp"

#include "state/Navigation.hpp"
#include "state/ProcessActions.hpp"
#include "ui/format/RowFormat.hpp"
#include "ui/row/ElidedLabel.hpp"
#include "ui/row/ExposureMark.hpp"
#include "ui/row/FigureItem.hpp"
#include "ui/row/FiguresLine.hpp"
#include "ui/row/RowActionArea.hpp"
#include "ui/row/RowDetailsView.hpp"
#include "ui/row/ShownText.hpp"
#include "ui/style/HoverButton.hpp"
#include "ui/style/InstantTooltip.hpp"
#include "ui/style/Palette.hpp"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tarnwick::ui {

namespace {

constexpr int kSidePadding = 12;
constexpr int kTooltipOffset = 24;

// The length is passed along because a string_view need not end in a null character.
QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

QFont pixelFont(QFont font, int pixels, QFont::Weight weight = QFont::Normal) {
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// The switch has no default, so a compiler can warn when a new kind is left out; such a kind would
// get the question mark.
QString terminalSymbol(TerminalKind kind) {
    switch (kind) {
    case TerminalKind::iterm:
    case TerminalKind::terminal:
        return QStringLiteral("terminal");
    case TerminalKind::cursor:
    case TerminalKind::vscode:
        return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case TerminalKind::unknown:
        break;
    }
    return QStringLiteral("questionmark.square.dashed");
}

// Red doubles as the fallback for a value that no case names.
QColor energyColour(EnergyColour colour, const Palette& colours) {
    switch (colour) {
    case EnergyColour::green:
        return colours.green;
    case EnergyColour::orange:
        return colours.orange;
    case EnergyColour::red:
        break;
    }
    return colours.red;
}

} // namespace

// The order matters: applyColours() and refreshState() use the widgets that buildMainLine() makes,
// without checking them for null.
PortRowView::PortRowView(Navigation& navigation, ProcessActions& actions,
                         const PortProcess& process, QWidget* parent)
    : QWidget(parent), navigation_(navigation), actions_(actions), process_(process) {
    setObjectName(QStringLiteral("portRow"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildMainLine();
    column->addWidget(mainLine_);
    applyColours(); // shows the figures in their colours
    refreshAccessibleName();

    // All three signals lead to refreshState(), which works the state out afresh instead of
    // relying on what the signal carries. With the row as receiver, Qt drops the connections when
    // the row is destroyed.
    connect(&navigation_, &Navigation::selectedProcessIDChanged, this, &PortRowView::refreshState);
    connect(&navigation_, &Navigation::keyboardNavigationActiveChanged, this,
            &PortRowView::refreshState);
    connect(&navigation_, &Navigation::pendingKillIDChanged, this, &PortRowView::refreshState);
    refreshState();
}

PortRowView::~PortRowView() = default;

// The main line holds the tap area and the chevron, and refreshState() later puts the action area
// between them. Inside the tap area stand the port and a column with the name above the figures.
void PortRowView::buildMainLine() {
    mainLine_ = new QWidget(this);
    mainLine_->setObjectName(QStringLiteral("mainLine"));
    mainLine_->setMinimumHeight(collapsedHeight);
    mainLayout_ = new QHBoxLayout(mainLine_);
    mainLayout_->setContentsMargins(kSidePadding, 8, kSidePadding, 8);
    mainLayout_->setSpacing(10);

    tapArea_ = new QWidget(mainLine_);
    tapArea_->setObjectName(QStringLiteral("tapArea"));
    auto* tapLayout = new QHBoxLayout(tapArea_);
    tapLayout->setContentsMargins(0, 0, 0, 0);
    tapLayout->setSpacing(10);

    portLabel_ = new ElidedLabel(QStringLiteral("portLabel"), Qt::ElideNone, tapArea_);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    portLabel_->setFont(pixelFont(mono, 12, QFont::DemiBold));
    portLabel_->setMinimumWidth(54);
    InstantTooltip::attach(portLabel_, QStringLiteral("Listening port"),
                           Qt::AlignBottom | Qt::AlignLeading, kTooltipOffset);
    tapLayout->addWidget(portLabel_, 0, Qt::AlignVCenter);

    auto* nameColumn = new QWidget(tapArea_);
    nameColumn->setObjectName(QStringLiteral("nameColumn"));
    nameColumn->setMinimumWidth(150);
    auto* nameLayout = new QVBoxLayout(nameColumn);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(2);
    nameLabel_ = new ElidedLabel(QStringLiteral("nameLabel"), Qt::ElideMiddle, nameColumn);
    nameLabel_->setFont(pixelFont(font(), 13, QFont::Medium));
    nameLabel_->setMinimumTextWidth(40);
    // The name, then the mark of a server that other machines reach, right after it.
    auto* nameLine = new QHBoxLayout;
    nameLine->setContentsMargins(0, 0, 0, 0);
    nameLine->setSpacing(5);
    nameLine->addWidget(nameLabel_, 0, Qt::AlignVCenter);
    exposureMark_ = new ExposureMark(nameColumn);
    nameLine->addWidget(exposureMark_, 0, Qt::AlignVCenter);
    // Takes the spare width, so that the mark stays next to a short name instead of drifting to
    // the right edge.
    nameLine->addStretch(1);
    nameLayout->addLayout(nameLine);

    auto* figuresLine = new FiguresLine(nameColumn);
    const QFont figureFont = pixelFont(font(), 10);
    // Each figure with its name and hint; the host's hint names the host, so showFigures()
    // writes it.
    struct Item {
        // A pointer to a member of Figures, so that the loop can both build an item and store it
        // in its own field. The table's order is the order on screen, since addItem() places each
        // item after the ones before it.
        FigureItem* Figures::*figure;
        const char* name;
        const char* hint;
        Qt::Alignment alignment;
    };
    const Item items[] = {
        {&Figures::host, "terminalFigure", nullptr, Qt::AlignBottom | Qt::AlignLeading},
        {&Figures::uptime, "uptimeFigure", "Uptime", Qt::AlignBottom},
        {&Figures::cpu, "cpuFigure", "CPU usage", Qt::AlignBottom},
        {&Figures::memory, "memoryFigure", "Memory (RSS)", Qt::AlignBottom},
        {&Figures::energy, "energyFigure",
         "Energy impact: estimated from CPU time and wakeups in /proc",
         Qt::AlignBottom | Qt::AlignTrailing},
    };
    for (const auto& item : items) {
        auto* figure = new FigureItem(QString::fromLatin1(item.name), figuresLine);
        figure->setFont(figureFont);
        InstantTooltip::attach(figure, item.hint ? QString::fromLatin1(item.hint) : QString(),
                               item.alignment, kTooltipOffset);
        figuresLine->addItem(figure);
        figures_.*item.figure = figure;
    }
    // Must come after the loop, which gives every figure the regular weight.
    figures_.energy->setFont(pixelFont(font(), 10, QFont::DemiBold));
    nameLayout->addWidget(figuresLine);
    tapLayout->addWidget(nameColumn, 0, Qt::AlignVCenter);
    // The spacer keeps the name column to the left, and the stretch of 1 below gives the tap area
    // the main line's spare width. A click on the empty room beside the name therefore toggles the
    // row as well.
    tapLayout->addSpacerItem(new QSpacerItem(4, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mainLayout_->addWidget(tapArea_, 1);

    chevronButton_ = new HoverButton(QStringLiteral("chevronButton"),
                                     QStringLiteral("Expand process details"), mainLine_);
    chevronButton_->setIconSize(10);
    chevronButton_->setFixedSize(16, 16);
    connect(chevronButton_, &QAbstractButton::clicked, this, &PortRowView::toggleExpanded);
    mainLayout_->addWidget(chevronButton_);
}

// Writes everything that depends on process_ into the widgets, with the palette read anew each
// time, so it serves both new data and new colours. The uptime is worked out for the moment of the
// call and stands still until the next one.
void PortRowView::showFigures() {
    const Palette colours = Palette::of(*this);
    portLabel_->setText(QStringLiteral(":%1").arg(process_.port));
    nameLabel_->setText(shownText(process_.displayName));
    // No exposed address becomes an empty string, which hides the mark.
    const auto reachable = process_.exposedAddress();
    exposureMark_->setAddress(reachable ? shownText(*reachable) : QString());

    // A container runs under its engine, not in a terminal of the desktop.
    const auto& container = process_.container;
    const QString host =
        container ? engineName(container->engine) : text(rawValue(process_.terminal.kind));
    const EnergyLevel energy = energyLevel(process_.energyImpact);
    const auto now = std::chrono::system_clock::now();
    figures_.host->setContent(container ? QStringLiteral("shippingbox")
                                        : terminalSymbol(process_.terminal.kind),
                              host, colours.secondary);
    InstantTooltip::of(figures_.host)
        ->setText((container ? QStringLiteral("Runs in ") : QStringLiteral("Launched from ")) +
                  host);
    figures_.uptime->setContent(QStringLiteral("clock"), text(formatUptime(process_.uptime(now))),
                                colours.secondary);
    figures_.cpu->setContent(QStringLiteral("cpu"), text(formatPercent(process_.cpuPercent)),
                             colours.secondary);
    figures_.memory->setContent(QStringLiteral("memorychip"),
                                text(formatBytes(process_.memoryBytes)), colours.secondary);
    figures_.energy->setContent(QStringLiteral("bolt.fill"), text(energy.word),
                                energyColour(energy.colour, colours));

    // Parts not made yet are skipped; refreshState() and ensureDetails() hand them the current
    // process when they make them.
    if (actionArea_) actionArea_->setTarget(process_.port, process_.terminal.kind, folderName());
    if (details_) details_->setProcess(process_, now);
}

// The last part of the working directory: where a new terminal for the row opens.
QString PortRowView::folderName() const {
    // An empty name stands for an unknown directory.
    if (!process_.cwd) return {};
    std::string_view path = *process_.cwd;
    // Trailing slashes would leave an empty last part. "/srv/app/" becomes "/srv/app", whose last
    // slash is at 4, which gives "app". The loop stops at one character, so the root stays "/" and
    // is returned whole, as is a path without a slash.
    while (path.size() > 1 && path.ends_with('/'))
        path.remove_suffix(1);
    const auto slash = path.rfind('/');
    return shownText(slash == std::string_view::npos || path.size() == 1 ? path
                                                                         : path.substr(slash + 1));
}

void PortRowView::applyColours() {
    const Palette colours = Palette::of(*this);
    portLabel_->setColor(colours.accent);
    nameLabel_->setColor(colours.primary);
    exposureMark_->setColor(colours.orange);
    chevronButton_->setSymbol(QStringLiteral("chevron.right"), colours.secondary);
    showFigures(); // the figures' colours come with their contents
    if (actionArea_) actionArea_->applyColours(colours);
    if (details_) details_->applyColours(colours);
    update();
}

// The row can be handed another process while it lives. Hover is left alone here, as it follows
// the pointer and not the process; selection needs no reset, as isSelected() compares ids on each
// call.
void PortRowView::setProcess(const PortProcess& process) {
    // Compared before the assignment below, which overwrites the old id.
    const bool sameRow = process.id() == process_.id();
    process_ = process;
    if (!sameRow) {
        confirmingKill_ = false;
        // Runs after process_ is replaced, so a listener to expandedChanged already finds the new
        // process in the row.
        setExpanded(false);
    }
    showFigures();
    refreshState();
}

const PortProcess& PortRowView::process() const {
    return process_;
}

bool PortRowView::isExpanded() const {
    return isExpanded_;
}

void PortRowView::setExpanded(bool expanded) {
    // A running animation would go on sending its own progress and undo the state set here.
    if (expansion_) expansion_->stop();
    const bool changed = expanded != isExpanded_;
    isExpanded_ = expanded;
    if (expanded) ensureDetails();
    // Comes after isExpanded_ and ensureDetails(): it reads the flag for the chevron's label and
    // can show only a details block that exists.
    setExpansionProgress(expanded ? 1.0 : 0.0);
    refreshAccessibleName();
    if (changed) emit expandedChanged(expanded);
}

// The user's way to expand or collapse, animated when the row is visible and immediate otherwise.
// The flag, the accessible name and the signal change at the start of the animation, so
// isExpanded() tells where the row is heading, not how far it has come.
void PortRowView::toggleExpanded() {
    if (!isVisible()) {
        setExpanded(!isExpanded_);
        return;
    }
    isExpanded_ = !isExpanded_;
    if (isExpanded_) ensureDetails();
    if (!expansion_) {
        expansion_ = new QVariantAnimation(this);
        expansion_->setDuration(expandMs);
        expansion_->setEasingCurve(QEasingCurve::InOutQuad);
        connect(expansion_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { setExpansionProgress(value.toDouble()); });
    }
    expansion_->stop();
    // Starts from the progress reached so far, so a click in mid-flight turns the block round
    // without a jump. A click at 0.4 while opening runs from 0.4 back to 0, still over the whole
    // of expandMs.
    expansion_->setStartValue(expansionProgress_);
    expansion_->setEndValue(isExpanded_ ? 1.0 : 0.0);
    expansion_->start();
    refreshAccessibleName();
    emit expandedChanged(isExpanded_);
}

// Puts the chevron and the details block at one point of the expansion; both the animation and
// setExpanded() end here. The progress sets the picture, at 0.5 a chevron turned by 45 degrees,
// while isExpanded_ sets the label, which names what the next click does.
void PortRowView::setExpansionProgress(double progress) {
    expansionProgress_ = progress;
    chevronButton_->setIconRotation(90.0 * progress);
    chevronButton_->setAccessibleName(isExpanded_ ? QStringLiteral("Collapse process details")
                                                  : QStringLiteral("Expand process details"));
    if (!details_) return;
    if (progress <= 0.0) {
        details_->hide();
        // Lifts the limit left by the last animation step, here and at full expansion, so that the
        // block can later take whatever height its contents need.
        details_->setMaximumHeight(QWIDGETSIZE_MAX);
    } else if (progress >= 1.0) {
        details_->setMaximumHeight(QWIDGETSIZE_MAX);
        details_->show();
    } else {
        // The block opens downwards, its lower lines clipped until it has its full height.
        const int full = details_->hasHeightForWidth() ? details_->heightForWidth(width())
                                                       : details_->sizeHint().height();
        // A full height of 120 at a progress of 0.25 gives a limit of 30. It is set before show(),
        // so the block doesn't appear at full height for its first step.
        details_->setMaximumHeight(static_cast<int>(full * progress));
        details_->show();
    }
}

// Makes the block on the first expansion and keeps it from then on. It starts hidden, leaving
// setExpansionProgress() to show it, and gets the colours and process that earlier updates could
// not give it.
void PortRowView::ensureDetails() {
    if (details_) return;
    details_ = new RowDetailsView(this);
    details_->hide();
    // The cast holds because the constructor installs a QVBoxLayout on the row.
    static_cast<QVBoxLayout*>(layout())->addWidget(details_);
    details_->applyColours(Palette::of(*this));
    details_->setProcess(process_, std::chrono::system_clock::now());
}

bool PortRowView::isHovered() const {
    return isHovered_;
}

bool PortRowView::confirmingKill() const {
    return confirmingKill_;
}

// A selected id counts only while the keyboard is in use, so the highlight goes when keyboard
// navigation ends, even if the id stays.
bool PortRowView::isSelected() const {
    return navigation_.keyboardNavigationActive() &&
           navigation_.selectedProcessID() == process_.id();
}

// A confirmation has two sources: the row's own kill button sets confirmingKill_, while a pending
// id held by Navigation applies to the row with that id. Either one is enough.
bool PortRowView::showsKillConfirmation() const {
    return confirmingKill_ || navigation_.pendingKillID() == process_.id();
}

void PortRowView::refreshState() {
    using Mode = RowActionArea::Mode;
    // The confirmation outranks the actions, so it also shows on a row that is neither hovered nor
    // selected.
    const Mode mode = showsKillConfirmation()        ? Mode::confirmation
                      : (isHovered_ || isSelected()) ? Mode::actions
                                                     : Mode::none;
    if (mode != Mode::none && !actionArea_) {
        actionArea_ = new RowActionArea(mainLine_);
        // The target is set before setMode() below, which builds the buttons and takes their hints
        // from it.
        actionArea_->setTarget(process_.port, process_.terminal.kind, folderName());
        // Inserting at the chevron's index puts the area just left of it; a plain addWidget()
        // would put it after.
        mainLayout_->insertWidget(mainLayout_->indexOf(chevronButton_), actionArea_);
        connect(actionArea_, &RowActionArea::openRequested, this, &PortRowView::open);
        connect(actionArea_, &RowActionArea::terminalRequested, this, &PortRowView::showTerminal);
        connect(actionArea_, &RowActionArea::killRequested, this, &PortRowView::askToKill);
        connect(actionArea_, &RowActionArea::killConfirmed, this, &PortRowView::confirmKill);
        connect(actionArea_, &RowActionArea::killCancelled, this, &PortRowView::cancelKill);
    }
    if (actionArea_) actionArea_->setMode(mode);
    refreshAccessibleName();
    update();
}

void PortRowView::refreshAccessibleName() {
    // The port goes in first, so a "%1" inside a process name is never taken for a placeholder. A
    // full name reads like "Port 3000, node, selected, expanded".
    QString name =
        QStringLiteral("Port %1, %2").arg(process_.port).arg(shownText(process_.displayName));
    if (process_.isExposed()) name += QStringLiteral(", reachable from the network");
    if (isSelected()) name += QStringLiteral(", selected");
    if (isExpanded_) name += QStringLiteral(", expanded");
    if (showsKillConfirmation()) name += QStringLiteral(", confirming kill");
    // Figures refresh far more often than the name changes; the comparison spares assistive
    // technology a notice of an unchanged name.
    if (name != accessibleName()) setAccessibleName(name);
}

// Selection wins over hover when both apply, and with neither the row paints no background of its
// own. Child widgets draw on top of the tint.
void PortRowView::paintEvent(QPaintEvent*) {
    const Palette colours = Palette::of(*this);
    QColor background;
    if (isSelected())
        background = withAlpha(colours.accent, 0.18);
    else if (isHovered_)
        background = withAlpha(colours.primary, 0.06);
    else
        return;
    QPainter(this).fillRect(rect(), background);
}

void PortRowView::setHovered(bool hovered) {
    // Without this, a repeated call would refresh the row for nothing.
    if (hovered == isHovered_) return;
    isHovered_ = hovered;
    if (!hovered) confirmingKill_ = false; // a keyboard confirmation (pendingKillID) stays
    refreshState();
}

void PortRowView::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QWidget::enterEvent(event);
}

void PortRowView::leaveEvent(QEvent* event) {
    setHovered(false);
    QWidget::leaveEvent(event);
}

// The position is in the row's coordinates and has to be mapped, as the tap area's rect() starts
// at its own origin.
bool PortRowView::inTapArea(const QPoint& position) const {
    return tapArea_->rect().contains(tapArea_->mapFrom(this, position));
}

void PortRowView::mousePressEvent(QMouseEvent* event) {
    // Remembered for the release, since a tap needs both ends in the area. Accepting the press
    // keeps it from passing on to the parent.
    pressedInTapArea_ = event->button() == Qt::LeftButton && inTapArea(event->position().toPoint());
    if (pressedInTapArea_)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void PortRowView::mouseReleaseEvent(QMouseEvent* event) {
    const bool tapped = pressedInTapArea_ && event->button() == Qt::LeftButton &&
                        inTapArea(event->position().toPoint());
    // Cleared whatever the outcome, so that a press dragged out of the area doesn't count towards
    // a later release.
    pressedInTapArea_ = false;
    if (!tapped) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    toggleExpanded();
}

// The colours are pushed into the child widgets rather than looked up when they paint, so a new
// palette has to be handed out again.
void PortRowView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) applyColours();
    QWidget::changeEvent(event);
}

void PortRowView::open() {
    // The probe behind it waits on a worker; the click returns at once.
    ProcessActions* actions = &actions_;
    // The port is copied and the lambda holds no pointer to the row, so the queued call still
    // works if the row is gone or shows another process by then. With actions as the context
    // object, Qt drops the call if that object is destroyed first.
    const int64_t port = process_.port;
    QMetaObject::invokeMethod(
        actions, [actions, port] { actions->openInBrowser(port); }, Qt::QueuedConnection);
}

void PortRowView::showTerminal() {
    actions_.showTerminal(process_);
}

// Only opens the confirmation; the process is untouched until confirmKill().
void PortRowView::askToKill() {
    confirmingKill_ = true;
    refreshState();
}

// The kill drops the row from the list at once, and the list may delete this row while it
// handles that: nothing of the row is touched after the call.
void PortRowView::confirmKill(bool force) {
    Navigation& navigation = navigation_;
    ProcessActions& actions = actions_;
    // A copy, because process_ goes with the row if the row is deleted during the kill. The two
    // references are taken out for the same reason.
    const PortProcess process = process_;
    navigation.setPendingKillID(std::nullopt);
    actions.kill(process, force);
}

void PortRowView::cancelKill() {
    // Cleared before the pending id, whose signal runs refreshState() and would otherwise still
    // find a confirmation. The last refreshState() covers one opened by the row's own button,
    // where there may be no pending id to change.
    confirmingKill_ = false;
    navigation_.setPendingKillID(std::nullopt); // refreshes this row through its signal
    refreshState();
}

} // namespace tarnwick::ui
