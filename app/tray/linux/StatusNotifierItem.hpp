#pragma once

#include "app/tray/StatusItem.hpp"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QImage>
#include <QMenu>
#include <QPoint>

#include <optional>
#include <vector>

namespace tarnwick::tray {

class StatusNotifierAdaptor;

// The icon as a StatusNotifierItem of our own on the session bus. Qt's own item is chosen once
// at start and never when a host comes later, nor does it pass on where the host was clicked;
// this one registers with every watcher that appears (a tray started after us, a restarted
// one) and follows whether a host is there to show it.
class StatusNotifierItem : public StatusItem {
    Q_OBJECT

public:
    explicit StatusNotifierItem(QMenu& menu, QDBusConnection bus = QDBusConnection::sessionBus(),
                                QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    std::optional<QRect> geometry() const override { return std::nullopt; }
    std::optional<QPoint> activationPoint() const override { return activationPoint_; }
    void setCount(qsizetype count, bool allPorts) override;
    void showMessage(const QString& text) override;
    void setVisible(bool visible) override;
    bool isHostAvailable() const override { return hostRegistered_; }
    // A watcher runs: a host may come at any moment (Plasma's runs before its panel).
    bool isWatcherPresent() const { return watcherPresent_; }
    const QString& serviceName() const { return serviceName_; }

    // What the host calls, through the adaptor.
    void activate(int x, int y);
    void secondaryActivate(int x, int y);
    void contextMenu(int x, int y);

    // The badge drawn at each size a host may ask for, never scaled from another.
    const std::vector<QImage>& images() const { return images_; }
    const QString& toolTip() const { return toolTip_; }
    QString status() const;

private slots:
    void hostRegistered();
    void hostUnregistered();

private:
    void watcherAppeared();
    void watcherGone();
    void askHost();
    void setHostRegistered(bool registered);

    QMenu& menu_;
    QDBusConnection bus_;
    QString serviceName_;
    StatusNotifierAdaptor* adaptor_ = nullptr; // a child
    QDBusServiceWatcher watcher_;
    std::vector<QImage> images_;
    QString toolTip_;
    std::optional<QPoint> activationPoint_;
    bool visible_ = false;
    bool watcherPresent_ = false;
    bool hostRegistered_ = false;
};

} // namespace tarnwick::tray
