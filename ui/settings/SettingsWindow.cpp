/*
 * Builds a fixed-size top-level window whose tabs each hold a SettingsPage. The pages get the same
 * Settings object, so they share state through it and not through the window. showAndRaise()
 * reloads them before the window appears, and a palette change draws the tab icons again, since
 * their colour is taken from the palette.
 */
#include "ui/settings/SettingsWindow.hpp"

#include "ui/settings/GeneralSettingsPage.hpp"
#include "ui/settings/KeyboardIcon.hpp"
#include "ui/settings/RefreshSettingsPage.hpp"
#include "ui/settings/ShortcutSettingsPage.hpp"
#include "ui/style/Palette.hpp"
#include "ui/style/SymbolIcon.hpp"

#include <QEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarnwick::ui {

SettingsWindow::SettingsWindow(Settings& settings, const KeyLayout* layout, QWidget* parent)
    : QWidget(parent, Qt::Window), tabs_(new QTabWidget(this)) {
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(QStringLiteral("Tarnwick Settings"));
    setAccessibleName(windowTitle());
    setFixedSize(windowWidth, windowHeight);

    tabs_->setObjectName(QStringLiteral("settingsTabs"));
    tabs_->setAccessibleName(QStringLiteral("Settings"));
    tabs_->setDocumentMode(true);
    tabs_->addTab(new GeneralSettingsPage(settings), QStringLiteral("General"));
    shortcutPage_ = new ShortcutSettingsPage(settings, layout);
    tabs_->addTab(shortcutPage_, QStringLiteral("Shortcut"));
    tabs_->addTab(new RefreshSettingsPage(settings), QStringLiteral("Refresh"));
    tintTabIcons();

    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->setContentsMargins(8, 8, 8, 8);
    layoutBox->addWidget(tabs_);
}

void SettingsWindow::tintTabIcons() {
    const QColor tint = Palette::of(*this).primary;
    // The indices follow the order of the addTab() calls in the constructor, so moving or
    // inserting a tab means changing them here too.
    tabs_->setTabIcon(0, symbolIcon(QStringLiteral("gearshape"), tint));
    tabs_->setTabIcon(1, keyboardIcon(tint));
    tabs_->setTabIcon(2, symbolIcon(QStringLiteral("arrow.clockwise"), tint));
}

void SettingsWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) tintTabIcons();
    QWidget::changeEvent(event);
}

void SettingsWindow::showAndRaise() {
    // The cast is unchecked: a tab whose widget is not a SettingsPage would make this undefined
    // behaviour.
    for (int i = 0; i < tabs_->count(); ++i)
        static_cast<SettingsPage*>(tabs_->widget(i))->load();
    // Clears the minimized bit alone, so a maximized or full-screen bit survives.
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

} // namespace tarnwick::ui
