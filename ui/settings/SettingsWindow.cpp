#include "ui/settings/SettingsWindow.hpp"

#include "ui/settings/GeneralSettingsPage.hpp"
#include "ui/settings/RefreshSettingsPage.hpp"
#include "ui/settings/ShortcutSettingsPage.hpp"
#include "ui/style/Palette.hpp"
#include "ui/style/SymbolIcon.hpp"

#include <QEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarnwick::ui {

SettingsWindow::SettingsWindow(TarnwickViewModel& viewModel, const KeyLayout* layout,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), tabs_(new QTabWidget(this)) {
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(QStringLiteral("Tarnwick Settings"));
    setAccessibleName(windowTitle());
    setFixedSize(windowWidth, windowHeight);

    tabs_->setObjectName(QStringLiteral("settingsTabs"));
    tabs_->setAccessibleName(QStringLiteral("Settings"));
    tabs_->setDocumentMode(true);
    const QColor tint = Palette::of(*this).primary;
    tabs_->addTab(new GeneralSettingsPage(viewModel), symbolIcon(QStringLiteral("gearshape"), tint),
                  QStringLiteral("General"));
    tabs_->addTab(new ShortcutSettingsPage(viewModel, layout),
                  symbolIcon(QStringLiteral("keyboard"), tint), QStringLiteral("Shortcut"));
    tabs_->addTab(new RefreshSettingsPage(viewModel),
                  symbolIcon(QStringLiteral("arrow.clockwise"), tint), QStringLiteral("Refresh"));

    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->setContentsMargins(8, 8, 8, 8);
    layoutBox->addWidget(tabs_);
}

void SettingsWindow::showAndRaise() {
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

} // namespace tarnwick::ui
