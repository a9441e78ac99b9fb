#pragma once

#include "state/TarnwickViewModel.hpp"
#include "state/UptimeWords.hpp"

#include <QDBusConnection>
#include <QObject>

#include <functional>

namespace tarnwick::tray {

// Serves the desktop's own search from the running Tarnwick: GNOME Shell's search provider
// (org.gnome.Shell.SearchProvider2) and a KRunner runner (org.kde.krunner1), both on the
// application's bus name, which it takes once the first scan has rows to answer with.
class DesktopSearchService : public QObject {
    Q_OBJECT

public:
    static constexpr char kGnomePath[] = "/org/tarnwick/Tarnwick/SearchProvider";
    static constexpr char kRunnerPath[] = "/runner";

    struct Actions {
        // GNOME's "more results": the panel, where the whole list and its own search are.
        std::function<void()> openPanel;
    };

    DesktopSearchService(TarnwickViewModel& viewModel, UptimeWords uptimeWords, Actions actions,
                         QDBusConnection bus = QDBusConnection::sessionBus(),
                         QObject* parent = nullptr);
    ~DesktopSearchService() override;

    // Registers the objects now and the name after the view model's next scan; false when
    // there is no bus.
    bool start();
    bool ownsName() const { return ownsName_; }

    // What both searches share.
    std::vector<std::string> search(const std::vector<std::string>& terms) const;
    const PortProcess* row(const QString& id) const;
    QString title(const PortProcess& row) const;
    void open(const QString& id);
    void showTerminal(const QString& id);
    void kill(const QString& id);
    void openPanel();

private:
    TarnwickViewModel& viewModel_;
    UptimeWords uptimeWords_;
    Actions actions_;
    QDBusConnection bus_;
    QObject* gnome_ = nullptr;
    QObject* runner_ = nullptr;
    bool ownsName_ = false;
};

} // namespace tarnwick::tray
