/*
 * Serves KRunner's calls from DesktopSearchService. Match() turns a query into terms, searches,
 * and builds one RunnerMatch for each id that still has a row; Run() takes such an id back, with
 * the action chosen, and hands it to the service. The streaming operators define how matches and
 * actions look on the bus, and registerTypes() makes Qt use them.
 */
#include "app/tray/linux/KRunnerRunner.hpp"

#include "app/tray/AppId.hpp"
#include "app/tray/linux/DesktopSearchService.hpp"
#include "state/DesktopSearch.hpp"
#include "state/ProcessSearch.hpp"

#include <QDBusMetaType>

namespace tarnwick::tray {

namespace {

constexpr int kExactMatch = 100;
constexpr int kPossibleMatch = 30;

} // namespace

// The order and types of the fields are the wire format, here (sssida{sv}). A change must be made
// in the reading operator too, or the two no longer agree.
QDBusArgument& operator<<(QDBusArgument& argument, const RunnerMatch& match) {
    argument.beginStructure();
    argument << match.id << match.text << match.iconName << match.type << match.relevance
             << match.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, RunnerMatch& match) {
    argument.beginStructure();
    argument >> match.id >> match.text >> match.iconName >> match.type >> match.relevance >>
        match.properties;
    argument.endStructure();
    return argument;
}

// Three strings, as in (sss); the reading operator below mirrors them.
QDBusArgument& operator<<(QDBusArgument& argument, const RunnerAction& action) {
    argument.beginStructure();
    argument << action.id << action.text << action.iconName;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, RunnerAction& action) {
    argument.beginStructure();
    argument >> action.id >> action.text >> action.iconName;
    argument.endStructure();
    return argument;
}

// Both the elements and their lists are registered, since Actions() and Match() return lists. The
// constructor calls this, so the types are known before the service exports the object.
void KRunnerRunner::registerTypes() {
    qDBusRegisterMetaType<RunnerMatch>();
    qDBusRegisterMetaType<RunnerMatches>();
    qDBusRegisterMetaType<RunnerAction>();
    qDBusRegisterMetaType<RunnerActions>();
}

KRunnerRunner::KRunnerRunner(DesktopSearchService& service, QObject* parent)
    : QDBusAbstractAdaptor(parent), service_(service) {
    registerTypes();
}

// Run() compares against these ids. One renamed here alone would fall through all its branches and
// do nothing.
RunnerActions KRunnerRunner::Actions() {
    return {
        {QStringLiteral("open"), QStringLiteral("Open"), QStringLiteral("internet-web-browser")},
        {QStringLiteral("terminal"), QStringLiteral("Terminal"),
         QStringLiteral("utilities-terminal")},
        {QStringLiteral("kill"), QStringLiteral("Kill"), QStringLiteral("process-stop")}};
}

RunnerMatches KRunnerRunner::Match(const QString& query) {
    const auto terms = searchTerms(query.toStdString());
    RunnerMatches matches;
    for (const auto& id : service_.search(terms)) {
        const auto* row = service_.row(QString::fromStdString(id));
        // The row is looked up separately from the search, so an id without one is left out.
        if (!row) continue;
        // A query that is the port, with or without its colon, names the row exactly.
        const bool exact = terms.size() == 1 && (terms[0] == std::to_string(row->port) ||
                                                 terms[0] == ":" + std::to_string(row->port));
        // For a row on port 3000, the query "3000" or ":3000" gives type 100 and relevance 1.0.
        // Any other query that finds the row, including one of two terms, gives 30 and 0.7.
        matches.push_back(
            {QString::fromStdString(id),
             service_.title(*row),
             QString::fromLatin1(kIconName),
             exact ? kExactMatch : kPossibleMatch,
             exact ? 1.0 : 0.7,
             {{QStringLiteral("subtext"), QString::fromStdString(desktopSearchDetail(*row))}}});
    }
    return matches;
}

// An action id that is none of the three is ignored. The match id is resolved again by the
// service, so a row gone since the query makes the action a no-op.
void KRunnerRunner::Run(const QString& matchId, const QString& actionId) {
    // No action: the match itself was chosen, which opens the server as the row would.
    if (actionId.isEmpty() || actionId == QLatin1String("open"))
        service_.open(matchId);
    else if (actionId == QLatin1String("terminal"))
        service_.showTerminal(matchId);
    else if (actionId == QLatin1String("kill"))
        service_.kill(matchId);
}

} // namespace tarnwick::tray
