/*
 * Lets the user switch the global shortcut on or off, record another one or return to the default.
 * The checkbox goes through `save` to the view model, whose hotKeyEnabledChanged signal runs
 * `load`; that updates both the checkbox and the row below it. The recorder and the Reset button
 * bypass `save` and work on the view model themselves.
 */
#include "ui/settings/ShortcutSettingsPage.hpp"

#include "state/TarnwickViewModel.hpp"
#include "ui/settings/HotKeyRecorder.hpp"
#include "ui/settings/SettingsSection.hpp"
#include "ui/settings/SettingsToggle.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnwick::ui {

ShortcutSettingsPage::ShortcutSettingsPage(TarnwickViewModel& viewModel, const KeyLayout* layout,
                                           QWidget* parent)
    : SettingsPage(parent), viewModel_(viewModel),
      enabled_(settingsToggle(QStringLiteral("hotKeyEnabledToggle"),
                              QStringLiteral("Open Tarnwick with a global shortcut"))),
      shortcutRow_(new QWidget), note_(captionLabel(QStringLiteral("shortcutNote"), QString())) {
    setObjectName(QStringLiteral("shortcutSettingsPage"));

    // A widget rather than a bare layout, so that `load` can disable title, recorder and Reset
    // together.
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
    row->addWidget(new HotKeyRecorder(viewModel_, layout), 0, Qt::AlignVCenter);
    row->addWidget(reset, 0, Qt::AlignVCenter);

    auto* section =
        new SettingsSection(QStringLiteral("shortcutSection"), QStringLiteral("Keyboard shortcut"));
    section->addRow(enabled_);
    section->addRow(shortcutRow_);
    section->addRow(captionLabel(
        QStringLiteral("shortcutCaption"),
        QStringLiteral("Press the shortcut anywhere to open Tarnwick with keyboard navigation: "
                       "arrow keys to select a port, then O to open it, T for the terminal, and "
                       "K to kill it.")));
    // An explicit hide keeps the empty note hidden when the page is shown, and a hidden row takes
    // no space in the box.
    note_->hide();
    section->addRow(note_);

    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->addWidget(section);
    layoutBox->addStretch();

    connect(enabled_, &QCheckBox::toggled, this, &ShortcutSettingsPage::save);
    // Assigned even when it is the default already, so the preference keys are written.
    connect(reset, &QPushButton::clicked, &viewModel_,
            [this] { viewModel_.setHotKeyConfig(defaultShortcut); });
    connect(&viewModel_, &TarnwickViewModel::hotKeyEnabledChanged, this,
            &ShortcutSettingsPage::load);
    load();
}

void ShortcutSettingsPage::load() {
    // showValue blocks the toggled signal, so this does not call `save`. The row is therefore
    // enabled or disabled here, which also covers changes made outside this page.
    showValue(*enabled_, viewModel_.hotKeyEnabled());
    shortcutRow_->setEnabled(viewModel_.hotKeyEnabled());
}

// The shortcut itself is written by the recorder and by Reset, as they act.
void ShortcutSettingsPage::save() {
    // Writes only a real difference, so a checkbox that already matches the view model causes no
    // further change signal.
    if (enabled_->isChecked() != viewModel_.hotKeyEnabled())
        viewModel_.setHotKeyEnabled(enabled_->isChecked());
}

void ShortcutSettingsPage::setNote(const QString& note) {
    note_->setText(note);
    note_->setAccessibleName(note);
    // An empty note hides the row again, so passing an empty string is how to remove one.
    note_->setVisible(!note.isEmpty());
}

} // namespace tarnwick::ui
