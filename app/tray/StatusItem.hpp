#pragma once

#include <QObject>
#include <QRect>
#include <QSystemTrayIcon>

#include <optional>

namespace tarnwick::tray {

// The icon in the tray, as the delegate sees it: a real QSystemTrayIcon, or a fake in tests.
class StatusItem : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~StatusItem() override;

    // The icon's rectangle in Qt's global coordinates; none when the host does not tell
    // (StatusNotifier hosts never do).
    virtual std::optional<QRect> geometry() const = 0;
    // The row count, drawn into the icon and named in the tooltip.
    virtual void setCount(qsizetype count) = 0;
    virtual void setVisible(bool visible) = 0;
    // A notification from the icon, for what went wrong out of the user's sight.
    virtual void showMessage(const QString& text) = 0;

signals:
    void activated(QSystemTrayIcon::ActivationReason reason);
    // From the icon's context menu: hosts that open the menu on a left click never activate.
    void openRequested();
    void settingsRequested();
    void quitRequested();
};

} // namespace tarnwick::tray
