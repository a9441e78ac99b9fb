#pragma once

#include <QMenu>
#include <QObject>
#include <QPoint>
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
    // The row count, drawn into the icon and named in the tooltip as development servers, or
    // as listening ports when `allPorts`.
    virtual void setCount(qsizetype count, bool allPorts) = 0;
    virtual void setVisible(bool visible) = 0;
    // A notification from the icon, for what went wrong out of the user's sight.
    virtual void showMessage(const QString& text) = 0;
    // Where the host said the icon was clicked, when it says so (StatusNotifier hosts may).
    virtual std::optional<QPoint> activationPoint() const { return std::nullopt; }
    // Whether a tray host is there to show the icon.
    virtual bool isHostAvailable() const { return true; }

signals:
    void activated(QSystemTrayIcon::ActivationReason reason);
    // From the icon's context menu: hosts that open the menu on a left click never activate.
    void openRequested();
    void settingsRequested();
    void quitRequested();
    // A tray host came or went.
    void hostChanged();
};

// The icon's menu: "Open Tarnwick", "Settings…" and "Quit", each emitting `item`'s signal.
void addStatusMenuActions(QMenu& menu, StatusItem& item);

} // namespace tarnwick::tray
