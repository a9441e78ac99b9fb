/*
 * Lets the user switch the global shortcut on or off, record another or reset it, and explains a
 * shortcut that does not work. Data runs in a loop through Settings: the controls write to it, and
 * its change signals call load(), which sets the toggle, the row and the note from the current
 * values. load() must not trigger save() in turn, so it sets the toggle with signals blocked.
 */
#include "ui/settings/ShortcutSettingsPage.hpp"

#include "state/HotKeyText.hpp"
#include "state/Settings.hpp"
#include "ui/settings/HotKeyRecorder.hpp"
#include "ui/settings/SettingsSection.hpp"
#include "ui/settings/SettingsToggle.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnwick::ui {

// The none case leaves the switch for the empty return at the end, which load() takes as nothing
// to show. Only the taken text has a %1, so `shortcut` matters there alone: "Ctrl+K" gives "Ctrl+K
// is taken by another program."
QString shortcutNote(HotKeyStatus::Problem problem, const QString& shortcut) {
    switch (problem) {
    case HotKeyStatus::Problem::none:
        break;
    case HotKeyStatus::Problem::unavailable:
        return QStringLiteral("This desktop offers programs no global shortcut: bind the command "
                              "\"tarnwick toggle\" to a key in its keyboard settings instead.");
    case HotKeyStatus::Problem::taken:
        return QStringLiteral("%1 is taken by another program. Record another shortcut to use "
                              "instead.")
            .arg(shortcut);
    case HotKeyStatus::Problem::refused:
        return QStringLiteral("The desktop turned the shortcut down. Record another, or bind the "
                              "command \"tarnwick toggle\" in its keyboard settings.");
    }
    return {};
}

ShortcutSettingsPage::ShortcutSettingsPage(Settings& settings, const KeyLayout* layout,
                                           QWidget* parent)
    : SettingsPage(parent), settings_(settings), layout_(layout),
      enabled_(settingsToggle(QStringLiteral("hotKeyEnabledToggle"),
                              QStringLiteral("Open Tarnwick with a global shortcut"))),
      shortcutRow_(new QWidget), note_(captionLabel(QStringLiteral("shortcutNote"), QString())) {
    setObjectName(QStringLiteral("shortcutSettingsPage"));

    shortcutRow_->setObjectName(QStringLiteral("shortcutRow"));
    auto* row = new QHBoxLayout(shortcutRow_);
    row->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Shortcut"));
    title->setObjectName(QStringLiteral("shortcutTitle"));
    title->setAccessibleName(title->text());
    auto* reset = new QPushButton(QStringLiteral("Reset"));
    reset->setObjectName(QStringLiteral("resetShortcutButton"));
    reset->setAccessibleName(reset->text());
    QFont small = reset->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    reset->setFont(small);
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addStretch();
    row->addWidget(new HotKeyRecorder(settings_, layout), 0, Qt::AlignVCenter);
    row->addWidget(reset, 0, Qt::AlignVCenter);

    auto* section =
        new SettingsSection(QStringLiteral("shortcutSection"), QStringLiteral("Keyboard shortcut"));
    // The toggle, the row and the note were created without a parent; addRow() gives them their
    // owner.
    section->addRow(enabled_);
    section->addRow(shortcutRow_);
    section->addRow(captionLabel(
        QStringLiteral("shortcutCaption"),
        QStringLiteral("Press the shortcut anywhere to open Tarnwick with keyboard navigation: "
                       "arrow keys to select a port, then O to open it, T for the terminal, and "
                       "K to kill it.")));
    note_->hide();
    section->addRow(note_);

    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->addWidget(section);
    layoutBox->addStretch();

    // toggled fires for changes made in code as well as for clicks, so setting the box anywhere
    // without showValue() would end in a save.
    connect(enabled_, &QCheckBox::toggled, this, &ShortcutSettingsPage::save);
    // Assigned even when it is the default already, so the preference keys are written.
    connect(reset, &QPushButton::clicked, &settings_,
            [this] { settings_.setHotKeyConfig(defaultShortcut); });
    // Both signals lead to a full load(), because the row's state depends on the switch and the
    // problem together.
    connect(&settings_, &Settings::hotKeyEnabledChanged, this, &ShortcutSettingsPage::load);
    connect(&settings_, &Settings::hotKeyStatusChanged, this, &ShortcutSettingsPage::load);
    // Fills the controls at once, as the signals above report only later changes.
    load();
}

// With the shortcut off and no problem, the row is greyed and the note hidden. Off with the
// problem `taken`, the row stays enabled and the note names the combination.
void ShortcutSettingsPage::load() {
    showValue(*enabled_, settings_.hotKeyEnabled());
    const HotKeyStatus::Problem problem = settings_.hotKeyStatus().problem;
    // Switched off for a taken combination, the row stays usable to record another.
    shortcutRow_->setEnabled(settings_.hotKeyEnabled() || problem == HotKeyStatus::Problem::taken);
    const QString note = shortcutNote(
        problem, QString::fromStdString(displayString(settings_.hotKeyConfig(), layout_)));
    note_->setText(note);
    note_->setAccessibleName(note);
    // A hidden label takes no room in the layout, so an empty note leaves no gap.
    note_->setVisible(!note.isEmpty());
}

// The shortcut itself is written by the recorder and by Reset, as they act.
void ShortcutSettingsPage::save() {
    // Writes only a real difference, so calling save() with nothing changed leaves the settings
    // untouched.
    if (enabled_->isChecked() != settings_.hotKeyEnabled())
        settings_.setHotKeyEnabled(enabled_->isChecked());
}

} // namespace tarnwick::ui
