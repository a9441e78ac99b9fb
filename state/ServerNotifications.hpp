#pragma once

#include "state/Notifier.hpp"
#include "state/PaneReader.hpp"
#include "state/ReplyGate.hpp"
#include "state/ServerNotices.hpp"
#include "state/TarnwickViewModel.hpp"

#include <QElapsedTimer>
#include <QObject>

#include <memory>
#include <unordered_map>

namespace tarnwick {

// Tells the desktop when a development server stops on its own, or starts: watches the view
// model's scans, keeps out what Tarnwick itself stopped, reads a stopped server's last lines
// from its terminal pane, and carries out the notifications' actions.
class ServerNotifications : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        std::shared_ptr<Notifier> notifier;
        std::shared_ptr<PaneReader> panes; // may be null
        UptimeWords uptimeWords;
        ServerNotices::Options options{};
        size_t paneLines = 5;
    };

    ServerNotifications(TarnwickViewModel& viewModel, Dependencies dependencies,
                        QObject* parent = nullptr);
    ~ServerNotifications() override;

    // What `tarnwick kill` says it is stopping (StopKey.hpp).
    void stoppedElsewhere(const QStringList& stopKeys);

private:
    void scanned();
    void show(const ServerNotice& notice, std::string body);
    void act(const std::string& server, const std::string& action);
    double now() const;

    TarnwickViewModel& viewModel_;
    Dependencies dependencies_;
    ServerNotices notices_;
    QElapsedTimer clock_;
    // The row each shown notification is about, for its actions.
    std::unordered_map<std::string, PortProcess> shown_;
    ReplyGate replies_{this};
};

} // namespace tarnwick
