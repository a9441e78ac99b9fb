/*
 * Translates GNOME Shell's search calls into calls on DesktopSearchService. A search returns ids,
 * which the shell passes back to GetResultMetas() for display and to ActivateResult() when one is
 * chosen. No results are kept between these calls, so each id is resolved against the rows of that
 * moment.
 */
#include "app/tray/linux/GnomeSearchProvider.hpp"

#include "app/tray/AppId.hpp"
#include "app/tray/linux/DesktopSearchService.hpp"
#include "state/DesktopSearch.hpp"
#include "state/ProcessSearch.hpp"

#include <QDBusMetaType>

namespace tarnwick::tray {

namespace {

QStringList idList(const std::vector<std::string>& ids) {
    QStringList list;
    for (const auto& id : ids)
        list.push_back(QString::fromStdString(id));
    return list;
}

// Joining the terms first sends them through the same searchTerms() that parses KRunner's single
// query string.
std::vector<std::string> termsOf(const QStringList& terms) {
    return searchTerms(terms.join(' ').toStdString());
}

} // namespace

GnomeSearchProvider::GnomeSearchProvider(DesktopSearchService& service, QObject* parent)
    : QDBusAbstractAdaptor(parent), service_(service) {
    // Qt D-Bus can only marshal this list type once it is registered, so this must happen before
    // the service exports the object.
    qDBusRegisterMetaType<SearchResultMetas>();
}

QStringList GnomeSearchProvider::GetInitialResultSet(const QStringList& terms) {
    return idList(service_.search(termsOf(terms)));
}

QStringList GnomeSearchProvider::GetSubsearchResultSet(const QStringList&,
                                                       const QStringList& terms) {
    // The rows change between keystrokes: search them afresh rather than narrowing.
    return GetInitialResultSet(terms);
}

SearchResultMetas GnomeSearchProvider::GetResultMetas(const QStringList& identifiers) {
    SearchResultMetas metas;
    for (const auto& id : identifiers) {
        const auto* row = service_.row(id);
        // A row may vanish between the search and this call. Its id is skipped, so three ids with
        // one gone yield two entries, each naming its own id.
        if (!row) continue;
        metas.push_back(
            {{QStringLiteral("id"), id},
             {QStringLiteral("name"), service_.title(*row)},
             {QStringLiteral("description"), QString::fromStdString(desktopSearchDetail(*row))},
             {QStringLiteral("gicon"), QString::fromLatin1(kIconName)}});
    }
    return metas;
}

void GnomeSearchProvider::ActivateResult(const QString& identifier, const QStringList&, uint) {
    service_.open(identifier);
}

void GnomeSearchProvider::LaunchSearch(const QStringList&, uint) {
    // The panel's search bar opens on demand; a filter it does not show would hide rows.
    service_.openPanel();
}

} // namespace tarnwick::tray
