#include "app/tray/linux/PortalHotKeyBackend.hpp"

#include "app/tray/PortalTrigger.hpp"
#include "app/tray/linux/KGlobalAccelRecord.hpp"
#include "app/tray/linux/PortalShortcut.hpp"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QKeySequence>
#include <QTimer>

namespace tarnwick {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kShortcutId = QStringLiteral("open-panel");
const QString kDescription = QStringLiteral("Open the Tarnwick panel");
// Plasma names the shortcut's component after the session's token: a fixed one keeps it the
// same from one session to the next.
const QString kSessionToken = QStringLiteral("tarnwick");

// Receives one request's Response signal.
class ResponseCatcher : public QObject {
    Q_OBJECT
public:
    // Empty until the signal has come, which is how request() tells whether it still has to wait.
    std::optional<std::pair<uint, QVariantMap>> response;
signals:
    void arrived();
public slots:
    void onResponse(uint code, const QVariantMap& results) {
        response = {code, results};
        emit arrived();
    }
};

// Runs the event loop until `call` has its reply or `timeoutMs` pass. Another object on this
// thread (a test's stand-in portal) may have to answer meanwhile, so this never blocks.
bool waitForReply(const QDBusPendingCall& call, int timeoutMs) {
    QDBusPendingCallWatcher watcher(call);
    if (watcher.isFinished()) return true;
    QEventLoop loop;
    // The loop is the timer's context object, so a timer that is still pending when the loop goes
    // out of scope does nothing.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Either the reply or the timer may have ended the loop; the watcher's state tells which.
    return watcher.isFinished();
}

} // namespace

PortalHotKeyBackend::PortalHotKeyBackend(QDBusConnection bus, int timeoutMs)
    : bus_(std::move(bus)), timeoutMs_(timeoutMs) {
    // QtDBus can marshal these types only once they are registered; the shortcut list of
    // BindShortcuts depends on it.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<PortalShortcuts>();
}

PortalHotKeyBackend::~PortalHotKeyBackend() {
    removeHandler();
    closeSession();
}

bool PortalHotKeyBackend::isAvailable(const QDBusConnection& bus, int timeoutMs) {
    if (!bus.isConnected()) return false;
    // Reading the interface's version property is the probe: it fails when no portal answers or
    // when the portal lacks this interface. A timeout counts as unavailable too.
    auto message = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message << kInterface << QStringLiteral("version");
    const QDBusPendingCall call = bus.asyncCall(message, timeoutMs);
    return waitForReply(call, timeoutMs) && !call.isError();
}

int PortalHotKeyBackend::installHandler(PressHandler handler) {
    handler_ = std::move(handler);
    // The subscription names no session, so it can be made before registerHotKey(); activated()
    // compares the session later.
    const bool connected = bus_.connect(kService, kPath, kInterface, QStringLiteral("Activated"),
                                        this, SLOT(activated(QDBusMessage)));
    return connected ? 0 : statusCallFailed;
}

void PortalHotKeyBackend::removeHandler() {
    // An empty handler means there is nothing to disconnect, so a second call, such as the
    // destructor's, does no harm.
    if (!handler_) return;
    bus_.disconnect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                    SLOT(activated(QDBusMessage)));
    handler_ = nullptr;
}

int PortalHotKeyBackend::registerHotKey(const HotKeyConfig& config, HotKeyId id) {
    const auto trigger = portalTrigger(config);
    if (!trigger) return statusNoTrigger;
    const bool newWish = lastWish_ && *lastWish_ != config;
    lastWish_ = config;
    assigned_.clear();
    const PortalShortcuts shortcuts{
        {kShortcutId,
         {{QStringLiteral("description"), kDescription},
          {QStringLiteral("preferred_trigger"), QString::fromStdString(*trigger)}}}};
    const QVariant shortcutList = QVariant::fromValue(shortcuts);
    if (session_.isEmpty()) {
        if (const int status = createSession(shortcutList); status != 0) return status;
    }
    const QVariant session = QVariant::fromValue(QDBusObjectPath(session_));
    // The desktop remembers the shortcut (and any trigger the user gave it since); binding
    // again would open its settings dialog at every start.
    {
        const QString token = nextToken();
        const auto [status, results] =
            request(QStringLiteral("ListShortcuts"),
                    {session, QVariantMap{{QStringLiteral("handle_token"), token}}}, token);
        const int held =
            status != 0 ? status : verdict(takeAnswer(results), config, false, newWish);
        // Otherwise the desktop holds it without a key and nobody else has ours: binding may
        // give it one.
        if (held == 0 || held == statusTaken) {
            if (held != 0)
                closeSession();
            else
                id_ = id;
            return held;
        }
    }
    const QString token = nextToken();
    const auto [status, results] = request(
        QStringLiteral("BindShortcuts"),
        {session, shortcutList, QString(), QVariantMap{{QStringLiteral("handle_token"), token}}},
        token);
    const int bound = status != 0 ? status : verdict(takeAnswer(results), config, true, newWish);
    if (bound != 0) {
        // A refused binding leaves nothing behind that a later try would trip over.
        closeSession();
        return bound;
    }
    id_ = id;
    return 0;
}

int PortalHotKeyBackend::createSession(const QVariant& shortcuts) {
    const QString token = nextToken();
    // The shortcuts go here as well: Plasma sets up its shortcut component from these and
    // answers a later binding with none without them.
    const auto [status, results] =
        request(QStringLiteral("CreateSession"),
                {QVariantMap{{QStringLiteral("handle_token"), token},
                             {QStringLiteral("session_handle_token"), kSessionToken},
                             {QStringLiteral("shortcuts"), shortcuts}}},
                token);
    if (status != 0)
        return statusNoSession + (status >= statusRefused ? status - statusRefused : 0);
    session_ = results.value(QStringLiteral("session_handle")).toString();
    return session_.isEmpty() ? statusNoSession : 0;
}

int PortalHotKeyBackend::takeAnswer(const QVariantMap& results) {
    const QVariant list = results.value(QStringLiteral("shortcuts"));
    if (!list.canConvert<QDBusArgument>()) return statusNotBound;
    PortalShortcuts shortcuts;
    list.value<QDBusArgument>() >> shortcuts;
    for (const auto& shortcut : shortcuts) {
        if (shortcut.id != kShortcutId) continue;
        const auto description = shortcut.properties.find(QStringLiteral("trigger_description"));
        if (description == shortcut.properties.end()) return 0;
        if (description->toString().isEmpty()) return statusNoKey;
        assigned_ = description->toString().toStdString();
        return 0;
    }
    return statusNotBound;
}

int PortalHotKeyBackend::verdict(int answer, const HotKeyConfig& config, bool bound, bool newWish) {
    if (answer != 0 && answer != statusNoKey) return answer;
    if (const KGlobalAccelRecord record(bus_); record.isAvailable())
        return checkPlasmasRecord(record, config, newWish);
    // A newly chosen combination is bound.
    if (newWish && !bound) return statusNotBound;
    // A binding the desktop answers without a key most likely lost it to another shortcut.
    if (answer == statusNoKey) return bound ? statusTaken : statusNotBound;
    return 0;
}

int PortalHotKeyBackend::checkPlasmasRecord(const KGlobalAccelRecord& record,
                                            const HotKeyConfig& config, bool newWish) {
    const auto shortcut = record.find(kSessionToken, kShortcutId, kDescription);
    if (!shortcut) return statusNotBound;
    const auto wanted = qtKeyCombination(config);
    const auto assigned = [&](const std::vector<int>& keys) {
        assigned_ = QKeySequence(keys.front()).toString(QKeySequence::NativeText).toStdString();
        return 0;
    };
    // A key the user gave it in Plasma's settings stands, unless they chose another here since.
    if (!shortcut->keys.empty() && (!newWish || !wanted || shortcut->keys.front() == *wanted))
        return assigned(shortcut->keys);
    if (!wanted) return statusNoTrigger;
    if (record.isHeldByAnother(*wanted, kShortcutId)) return statusTaken;
    // Plasma's portal gives a shortcut it holds no new key (it opens its settings instead).
    record.setKey(*shortcut, *wanted);
    const auto now = record.find(kSessionToken, kShortcutId, kDescription);
    if (!now || now->keys.empty()) return statusNotBound;
    return assigned(now->keys);
}

// The binding ends with its session, so closing that is enough. The signal stays connected, but
// activated() ignores it while session_ is empty.
int PortalHotKeyBackend::unregisterHotKey() {
    closeSession();
    return 0;
}

HotKeyStatus::Problem PortalHotKeyBackend::problemOf(int status) const {
    if (status >= statusNoSession) return HotKeyStatus::Problem::unavailable;
    if (status == statusTaken) return HotKeyStatus::Problem::taken;
    return HotKeyStatus::Problem::refused;
}

void PortalHotKeyBackend::activated(const QDBusMessage& signal) {
    // (o session_handle, s shortcut_id, t timestamp, a{sv} options)
    const auto arguments = signal.arguments();
    // The size check comes first because at() below must not run past the end of a short message.
    if (arguments.size() < 2 || !handler_ || session_.isEmpty()) return;
    const QString session = arguments.at(0).value<QDBusObjectPath>().path();
    if (session == session_ && arguments.at(1).toString() == kShortcutId) handler_(id_);
}

std::pair<int, QVariantMap> PortalHotKeyBackend::request(const QString& method,
                                                         QList<QVariant> arguments,
                                                         const QString& token) {
    // The portal answers on a request object whose path it derives from our name and the
    // token; listening there before calling means the answer cannot slip by.
    QString sender = bus_.baseService().mid(1);
    // Object paths allow no dots, so a bus name of ":1.42" becomes "1_42", and with the token
    // "tarnwick3" the path ends in "/1_42/tarnwick3".
    sender.replace('.', '_');
    const QString requestPath =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    // The early returns below skip the disconnect; QtDBus drops the subscription when the catcher
    // is destroyed.
    ResponseCatcher catcher;
    bus_.connect(kService, requestPath, QStringLiteral("org.freedesktop.portal.Request"),
                 QStringLiteral("Response"), &catcher, SLOT(onResponse(uint, QVariantMap)));
    auto message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments(arguments);
    const QDBusPendingCall call = bus_.asyncCall(message, timeoutMs_);
    if (!waitForReply(call, timeoutMs_)) return {statusTimedOut, {}};
    if (call.isError()) return {statusCallFailed, {}};
    // The method's reply only acknowledges the request; the outcome is the Response signal. It may
    // already have come while waitForReply() ran its loop, and waiting for it again would then
    // last the whole timeout. This wait has a timeout of its own, so a request can take up to
    // twice timeoutMs_.
    if (!catcher.response) {
        QEventLoop loop;
        QTimer::singleShot(timeoutMs_, &loop, &QEventLoop::quit);
        QObject::connect(&catcher, &ResponseCatcher::arrived, &loop, &QEventLoop::quit);
        loop.exec();
    }
    bus_.disconnect(kService, requestPath, QStringLiteral("org.freedesktop.portal.Request"),
                    QStringLiteral("Response"), &catcher, SLOT(onResponse(uint, QVariantMap)));
    if (!catcher.response) return {statusTimedOut, {}};
    const auto& [code, results] = *catcher.response;
    // A response code of 1 becomes 101, which keeps refusals apart from the statuses 1 to 3.
    if (code != 0) return {statusRefused + int(code), {}};
    return {0, results};
}

QString PortalHotKeyBackend::nextToken() {
    // The counter only goes up, so two requests of this object do not listen on the same path.
    return QStringLiteral("tarnwick%1").arg(++tokens_);
}

void PortalHotKeyBackend::closeSession() {
    if (session_.isEmpty()) return;
    // The reply is not awaited. Clearing the path at once makes activated() drop late presses and
    // the next registration open a new session.
    bus_.asyncCall(QDBusMessage::createMethodCall(kService, session_,
                                                  QStringLiteral("org.freedesktop.portal.Session"),
                                                  QStringLiteral("Close")));
    session_.clear();
}

} // namespace tarnwick

#include "PortalHotKeyBackend.moc"
