/*
 * Answers the desktop's searches from the view model's current processes. start() exports the two
 * adaptors at once and asks for the bus name when the next scan finishes. The adaptors then call
 * back in here: search(), row() and title() build their answers, and open(), showTerminal(),
 * kill() and openPanel() act on a choice. Rows travel as string ids that are looked up again on
 * each call, so an action whose id finds no row does nothing.
 */
#include "app/tray/linux/DesktopSearchService.hpp"

#include "app/tray/AppId.hpp"
#include "app/tray/linux/GnomeSearchProvider.hpp"
#include "app/tray/linux/KRunnerRunner.hpp"
#include "state/DesktopSearch.hpp"
#include "state/ProcessSearch.hpp"

namespace tarnwick::tray {

DesktopSearchService::DesktopSearchService(TarnwickViewModel& viewModel, UptimeWords uptimeWords,
                                           Actions actions, QDBusConnection bus, QObject* parent)
    : QObject(parent), viewModel_(viewModel), uptimeWords_(std::move(uptimeWords)),
      actions_(std::move(actions)), bus_(std::move(bus)) {}

// The adaptors are children, destroyed only after this body has run, and they hold a reference to
// this object. Unregistering here ends calls to them first.
DesktopSearchService::~DesktopSearchService() {
    if (!bus_.isConnected()) return;
    if (ownsName_) bus_.unregisterService(QString::fromLatin1(kAppId));
    bus_.unregisterObject(QString::fromLatin1(kGnomePath));
    bus_.unregisterObject(QString::fromLatin1(kRunnerPath));
}

bool DesktopSearchService::start() {
    if (!bus_.isConnected()) return false;
    // Each adaptor needs an object of its own: both export methods of the same names.
    gnome_ = new QObject(this);
    new GnomeSearchProvider(*this, gnome_);
    runner_ = new QObject(this);
    new KRunnerRunner(*this, runner_);
    bus_.registerObject(QString::fromLatin1(kGnomePath), gnome_, QDBusConnection::ExportAdaptors);
    bus_.registerObject(QString::fromLatin1(kRunnerPath), runner_, QDBusConnection::ExportAdaptors);
    // A search that activated Tarnwick waits for the name, which comes with the first rows.
    auto* once = new QObject(this);
    // `once` is the connection's context object, so deleting it drops the connection. It goes
    // through deleteLater because its own slot is still running.
    connect(&viewModel_.scanCycle(), &ScanCycle::scanFinished, once, [this, once] {
        ownsName_ = bus_.registerService(QString::fromLatin1(kAppId));
        once->deleteLater();
    });
    return true;
}

std::vector<std::string> DesktopSearchService::search(const std::vector<std::string>& terms) const {
    return desktopSearchIds(viewModel_.navigation().processes(), terms);
}

const PortProcess* DesktopSearchService::row(const QString& id) const {
    return rowWithId(viewModel_.navigation().processes(), id.toStdString());
}

QString DesktopSearchService::title(const PortProcess& row) const {
    return QString::fromStdString(desktopSearchTitle(row, uptimeWords_));
}

void DesktopSearchService::open(const QString& id) {
    if (const auto* found = row(id)) viewModel_.actions().openInBrowser(found->port);
}

void DesktopSearchService::showTerminal(const QString& id) {
    // The action is handed a copy of the row, not the looked-up row itself.
    if (const auto* found = row(id)) viewModel_.actions().showTerminal(PortProcess(*found));
}

void DesktopSearchService::kill(const QString& id) {
    if (const auto* found = row(id)) viewModel_.actions().kill(PortProcess(*found), false);
}

void DesktopSearchService::openPanel() {
    // The callback may be left unset, and calling an empty std::function throws.
    if (actions_.openPanel) actions_.openPanel();
}

} // namespace tarnwick::tray
