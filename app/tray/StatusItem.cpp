/*
 * Fills the tray icon's menu and chains its actions to the StatusItem's signals, so whoever
 * listens to the item need not know the menu.
 */
#include "app/tray/StatusItem.hpp"

namespace tarnwick::tray {

StatusItem::~StatusItem() = default;

void addStatusMenuActions(QMenu& menu, StatusItem& item) {
    menu.setObjectName("statusMenu");
    menu.setAccessibleName("Tarnwick");
    // The menu owns its actions, and a connection ends when either the action or `item` is
    // destroyed.
    QAction* open = menu.addAction("Open Tarnwick");
    open->setObjectName("openAction");
    QAction* settings = menu.addAction("Settings…");
    settings->setObjectName("settingsAction");
    QAction* quit = menu.addAction("Quit");
    quit->setObjectName("quitAction");
    QObject::connect(open, &QAction::triggered, &item, &StatusItem::openRequested);
    QObject::connect(settings, &QAction::triggered, &item, &StatusItem::settingsRequested);
    QObject::connect(quit, &QAction::triggered, &item, &StatusItem::quitRequested);
}

} // namespace tarnwick::tray
