#pragma once

#include "app/tray/StatusItem.hpp"
#include "app/tray/linux/StatusNotifierItem.hpp"

#include <QMenu>
#include <QTimer>

#include <memory>

namespace tarnwick::tray {

class SystemTrayStatusItem;

// The icon in whichever tray the session has at the moment: our StatusNotifierItem while a
// StatusNotifier host is registered, else Qt's XEmbed icon while an X11 tray owns its
// selection. Both are watched for as long as Tarnwick runs, so a tray that starts late or
// restarts gets the icon.
class HostedStatusItem : public StatusItem {
    Q_OBJECT

public:
    explicit HostedStatusItem(QObject* parent = nullptr);
    ~HostedStatusItem() override;

    std::optional<QRect> geometry() const override;
    void setCount(qsizetype count, bool allPorts) override;
    void showMessage(const QString& text) override;
    void setVisible(bool visible) override;
    std::optional<QPoint> activationPoint() const override;
    bool isHostAvailable() const override;
    // A StatusNotifier watcher runs, so a host may register any moment.
    bool isTrayExpected() const { return notifier_.isWatcherPresent(); }

private:
    bool usesNotifier() const { return notifier_.isHostAvailable(); }
    void checkXEmbedTray();
    void update();

    QMenu menu_; // the notifier's; declared first, since it goes last
    StatusNotifierItem notifier_;
    // Made only when needed: Qt settles whether its tray icons use D-Bus when the first is
    // made, and it must not pick that while our own item serves StatusNotifier hosts.
    std::unique_ptr<SystemTrayStatusItem> xembed_;
    QTimer xembedPoll_;
    bool xembedTray_ = false;
    bool visible_ = false;
    qsizetype count_ = 0;
    bool allPorts_ = false;
};

} // namespace tarnwick::tray
