#pragma once

#include "app/tray/StatusItem.hpp"

#include <QMenu>
#include <QSystemTrayIcon>

namespace tarnwick::tray {

// The icon in the desktop's tray, with a context menu that can open the panel and quit.
class SystemTrayStatusItem : public StatusItem {
    Q_OBJECT

public:
    explicit SystemTrayStatusItem(QObject* parent = nullptr);

    std::optional<QRect> geometry() const override;
    void setCount(qsizetype count, bool allPorts) override;
    void setVisible(bool visible) override;
    void showMessage(const QString& text) override;

    QSystemTrayIcon& icon() { return icon_; }
    QMenu& menu() { return menu_; }

private:
    QMenu menu_; // declared first: the icon that shows it goes first
    QSystemTrayIcon icon_;
    QIcon base_;
};

} // namespace tarnwick::tray
