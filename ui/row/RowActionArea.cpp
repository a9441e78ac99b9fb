/*
 * Holds a row's buttons in two groups, the actions and the kill confirmation, and shows at most
 * one of them. setMode() makes a group when it is first needed and afterwards only switches
 * visibility. The port, terminal kind and folder from setTarget() are stored, so they can arrive
 * before the buttons exist and be applied once they do. The area carries out nothing itself:
 * clicks leave as signals for its owner to act on, and the owner also chooses the next mode.
 */
#include "ui/row/RowActionArea.hpp"

#include "ui/style/HoverButton.hpp"
#include "ui/style/InstantTooltip.hpp"
#include "ui/style/Palette.hpp"
#include "ui/style/TextButton.hpp"

#include <QHBoxLayout>

namespace tarnwick::ui {

namespace {

constexpr int kTooltipOffset = 24;
constexpr int kIconSize = 16;
constexpr int kControlHeight = 20; // the kill confirmation's three buttons

// The cases run from the most exact to the least: a tab that can be focused, then no known host,
// then a host that can only be brought to the front. For an unknown kind, the folder "app" gives
// "Open a terminal in app" and an empty one "Open a new terminal".
QString terminalButtonHint(TerminalKind kind, const QString& folder) {
    const std::string_view raw = rawValue(kind);
    const QString host = QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
    if (supportsTabFocus(kind)) return QStringLiteral("Open the %1 tab running this app").arg(host);
    // With no known host the button opens a new terminal, in the server's folder when known.
    if (kind == TerminalKind::unknown)
        return folder.isEmpty() ? QStringLiteral("Open a new terminal")
                                : QStringLiteral("Open a terminal in %1").arg(folder);
    return QStringLiteral("Activate %1").arg(host);
}

HoverButton* actionButton(const QString& name, const QString& label, QWidget* parent) {
    auto* button = new HoverButton(name, label, parent);
    button->setIconSize(kIconSize);
    InstantTooltip::attach(button, label, Qt::AlignBottom | Qt::AlignTrailing, kTooltipOffset);
    return button;
}

// Passing the group as parent installs the row as its layout, so layout() finds it later.
QHBoxLayout* buttonRow(QWidget* group, int spacing) {
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

} // namespace

RowActionArea::RowActionArea(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("actionArea"));
    // The ensure methods add their groups to this layout, so it has to exist before the first
    // setMode().
    buttonRow(this, 0);
    hide();
}

void RowActionArea::setMode(Mode mode) {
    mode_ = mode;
    // The group is made before the visibility is set below, so the first request already shows it.
    // Mode::none makes nothing and keeps existing groups for the next time.
    if (mode == Mode::actions) ensureActions();
    if (mode == Mode::confirmation) ensureConfirmation();
    if (actions_) actions_->setVisible(mode == Mode::actions);
    if (confirmation_) confirmation_->setVisible(mode == Mode::confirmation);
    setVisible(mode != Mode::none);
}

void RowActionArea::setTarget(int64_t port, TerminalKind kind, const QString& folder) {
    port_ = port;
    kind_ = kind;
    folder_ = folder;
    applyHints();
}

void RowActionArea::applyHints() {
    // Before the buttons exist there is nothing to write to; ensureActions() calls this again once
    // they do.
    if (!actions_) return;
    InstantTooltip::of(openButton_)->setText(QStringLiteral("Open localhost:%1").arg(port_));
    InstantTooltip::of(terminalButton_)->setText(terminalButtonHint(kind_, folder_));
}

// Each group is checked by itself, as either can exist without the other.
void RowActionArea::applyColours(const Palette& colours) {
    if (actions_) {
        openButton_->setSymbol(QStringLiteral("arrow.up.forward.app"), colours.primary);
        terminalButton_->setSymbol(QStringLiteral("terminal"), colours.primary);
        killButton_->setSymbol(QStringLiteral("xmark.octagon"), colours.primary);
    }
    if (confirmation_) {
        confirmKillButton_->setFillColor(colours.redFill);
        cancelKillButton_->setSymbol(QStringLiteral("xmark"), colours.primary);
    }
}

void RowActionArea::ensureActions() {
    if (actions_) return;
    actions_ = new QWidget(this);
    actions_->setObjectName(QStringLiteral("actionButtons"));
    auto* row = buttonRow(actions_, 10);
    openButton_ =
        actionButton(QStringLiteral("openButton"), QStringLiteral("Open in browser"), actions_);
    terminalButton_ =
        actionButton(QStringLiteral("terminalButton"), QStringLiteral("Show terminal"), actions_);
    killButton_ =
        actionButton(QStringLiteral("killButton"), QStringLiteral("Kill this process"), actions_);
    for (auto* button : {openButton_, terminalButton_, killButton_})
        row->addWidget(button, 0, Qt::AlignVCenter);
    connect(openButton_, &QAbstractButton::clicked, this, &RowActionArea::openRequested);
    connect(terminalButton_, &QAbstractButton::clicked, this, &RowActionArea::terminalRequested);
    connect(killButton_, &QAbstractButton::clicked, this, &RowActionArea::killRequested);
    layout()->addWidget(actions_);
    // Replaces the general hints given by actionButton() with ones that name the port and host.
    // The kill button keeps its own.
    applyHints();
    // Colours handed out earlier could not reach these buttons, so the current palette is applied
    // now.
    applyColours(Palette::of(*this));
}

void RowActionArea::ensureConfirmation() {
    if (confirmation_) return;
    confirmation_ = new QWidget(this);
    confirmation_->setObjectName(QStringLiteral("killConfirmation"));
    auto* row = buttonRow(confirmation_, 6);
    confirmKillButton_ = new TextButton(QStringLiteral("confirmKillButton"), QStringLiteral("Kill"),
                                        TextButton::Look::filled, confirmation_);
    auto* force = new TextButton(QStringLiteral("forceKillButton"), QStringLiteral("Force"),
                                 TextButton::Look::bordered, confirmation_);
    confirmKillButton_->setFixedHeight(kControlHeight);
    force->setFixedHeight(kControlHeight);
    cancelKillButton_ = new HoverButton(QStringLiteral("cancelKillButton"),
                                        QStringLiteral("Cancel kill"), confirmation_);
    cancelKillButton_->setIconSize(12);
    cancelKillButton_->setFixedSize(kControlHeight, kControlHeight);
    // The list's type is spelled out because the buttons are of two classes, from which the loop
    // could not deduce a common one.
    for (QWidget* button :
         std::initializer_list<QWidget*>{confirmKillButton_, force, cancelKillButton_})
        row->addWidget(button, 0, Qt::AlignVCenter);
    // The signal's flag tells the owner whether to force the kill: false from "Kill", true from
    // "Force". The lambdas supply it in place of the checked state that clicked() carries.
    connect(confirmKillButton_, &QAbstractButton::clicked, this,
            [this] { emit killConfirmed(false); });
    connect(force, &QAbstractButton::clicked, this, [this] { emit killConfirmed(true); });
    connect(cancelKillButton_, &QAbstractButton::clicked, this, &RowActionArea::killCancelled);
    layout()->addWidget(confirmation_);
    applyColours(Palette::of(*this));
}

} // namespace tarnwick::ui
