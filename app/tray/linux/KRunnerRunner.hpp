#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QVariantMap>

namespace tarnwick::tray {

class DesktopSearchService;

// One match of KRunner's D-Bus runner protocol: (sssida{sv}).
struct RunnerMatch {
    QString id;
    QString text;
    QString iconName;
    int type = 0; // KRunner's query type: 100 an exact match, 30 a possible one
    double relevance = 0;
    QVariantMap properties;
};
using RunnerMatches = QList<RunnerMatch>;

// One action offered on every match: (sss).
struct RunnerAction {
    QString id;
    QString text;
    QString iconName;
};
using RunnerActions = QList<RunnerAction>;

QDBusArgument& operator<<(QDBusArgument& argument, const RunnerMatch& match);
const QDBusArgument& operator>>(const QDBusArgument& argument, RunnerMatch& match);
QDBusArgument& operator<<(QDBusArgument& argument, const RunnerAction& action);
const QDBusArgument& operator>>(const QDBusArgument& argument, RunnerAction& action);

// org.kde.krunner1: KRunner's matches for a query, with Open, Terminal and Kill.
class KRunnerRunner : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.krunner1")

public:
    KRunnerRunner(DesktopSearchService& service, QObject* parent);

    static void registerTypes();

public slots:
    tarnwick::tray::RunnerActions Actions();
    tarnwick::tray::RunnerMatches Match(const QString& query);
    void Run(const QString& matchId, const QString& actionId);

private:
    DesktopSearchService& service_;
};

} // namespace tarnwick::tray

Q_DECLARE_METATYPE(tarnwick::tray::RunnerMatch)
Q_DECLARE_METATYPE(tarnwick::tray::RunnerAction)
