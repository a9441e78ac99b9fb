#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>
#include <QVariantMap>

namespace tarnwick::tray {

class DesktopSearchService;

using SearchResultMetas = QList<QVariantMap>;

// org.gnome.Shell.SearchProvider2: the overview's search asks for the rows that match its
// terms and how to show them; activating one opens the server.
class GnomeSearchProvider : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell.SearchProvider2")

public:
    GnomeSearchProvider(DesktopSearchService& service, QObject* parent);

public slots:
    QStringList GetInitialResultSet(const QStringList& terms);
    QStringList GetSubsearchResultSet(const QStringList& previousResults, const QStringList& terms);
    tarnwick::tray::SearchResultMetas GetResultMetas(const QStringList& identifiers);
    void ActivateResult(const QString& identifier, const QStringList& terms, uint timestamp);
    void LaunchSearch(const QStringList& terms, uint timestamp);

private:
    DesktopSearchService& service_;
};

} // namespace tarnwick::tray
