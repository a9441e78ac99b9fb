// The desktop's searches as GNOME Shell and KRunner ask them: over a private bus whose only
// service folder holds Tarnwick's activation file, so the first query starts the tray.
#include "app/tray/AppId.hpp"
#include "app/tray/linux/DesktopSearchService.hpp"

#include "tests/support/EventLoopWait.hpp"
#include "tests/support/Eventually.hpp"
#include "tests/support/PrivateBus.hpp"
#include "tests/support/PrivateNamespaces.hpp"
#include "tests/support/TestServers.hpp"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tarnwick {
namespace {

using namespace testing;

// Checks the desktop search interfaces from the outside, as a separate client on the bus. One test
// compares the packaged files with the constants the program is built with. The other lets the
// first query start the real program, then asks about one real web server through the GNOME and
// KRunner interfaces in turn. The id built from that server's pid and port ties the steps
// together, being looked for in every result and handed back in later calls. Killing comes last
// because it ends the server the other steps need.
const QString kBusName = QString::fromLatin1(tray::kAppId);
const QString kGnomePath = QString::fromLatin1(tray::DesktopSearchService::kGnomePath);
const std::string kPackaging = TARNWICK_SOURCE_DIR "/packaging";

// A file that cannot be opened gives an empty string, so the searches for its lines fail as
// ordinary expectations.
std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Built from kPackaging, so it has to stay below it: globals of one file are initialised from top
// to bottom.
const std::string kActivationFile =
    kPackaging + "/dbus/" + std::string(tray::kAppId) + ".service.in";

// The packaged activation file, pointed at the program of this build.
std::string activationFile() {
    std::string file = fileText(kActivationFile);
    const std::string placeholder = "@TARNWICK_PROGRAM@";
    // If the placeholder is not in the file, find gives npos and replace throws std::out_of_range,
    // so a renamed placeholder fails the test at once.
    file.replace(file.find(placeholder), placeholder.size(), TARNWICK_BINARY_DIR "/app/tarnwick");
    return file;
}

// Sends one blocking call to the program's bus name. When nobody owns the name, the daemon starts
// the program from its service file and holds the call until the name is taken, so the minute
// allowed covers start-up too. Failures come back as an error message, which is why callers check
// type().
QDBusMessage call(QDBusConnection& bus, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& arguments) {
    auto message = QDBusMessage::createMethodCall(kBusName, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, 60'000);
}

TEST(DesktopSearchProviders, ThePackagedFilesNameTheBusAndPathsTheTrayServes) {
    const std::string id = tray::kAppId;
    const std::string gnome = fileText(kPackaging + "/search/tarnwick-search-provider.ini");
    // The line breaks on both sides demand the whole line, so a longer bus name or a commented-out
    // entry does not pass.
    EXPECT_NE(gnome.find("\nBusName=" + id + "\n"), std::string::npos) << gnome;
    EXPECT_NE(
        gnome.find("\nObjectPath=" + std::string(tray::DesktopSearchService::kGnomePath) + "\n"),
        std::string::npos)
        << gnome;
    // The desktop id needs the ".desktop" ending, which the constant leaves out.
    EXPECT_NE(gnome.find("\nDesktopId=" + std::string(tray::kDesktopEntry) + ".desktop\n"),
              std::string::npos)
        << gnome;
    const std::string runner = fileText(kPackaging + "/search/tarnwick-krunner.desktop");
    EXPECT_NE(runner.find("\nX-Plasma-DBusRunner-Service=" + id + "\n"), std::string::npos);
    EXPECT_NE(runner.find("\nX-Plasma-DBusRunner-Path=" +
                          std::string(tray::DesktopSearchService::kRunnerPath) + "\n"),
              std::string::npos);
    EXPECT_NE(fileText(kActivationFile).find("\nName=" + id + "\n"), std::string::npos);
}

TEST(DesktopSearchProviders, AQueryStartsTheTrayWhichFindsOpensAndKillsARealServer) {
    if (!runInPrivateNamespaces()) return;
    TempDir home;
    const std::string services = home.str() + "/services";
    const std::string project = home.str() + "/storefront";
    std::filesystem::create_directories(services);
    std::filesystem::create_directories(project);
    // Written before the bus starts, so the daemon finds it in its only service folder.
    ASSERT_TRUE(
        writeFile(services + "/" + std::string(tray::kAppId) + ".service", activationFile()));
    // What the started tray sees: the bus daemon passes its own environment on.
    PrivateBus bus({.environment = {"QT_QPA_PLATFORM=offscreen",
                                    "DISPLAY=", "WAYLAND_DISPLAY=", "HOME=" + home.str(),
                                    "XDG_CONFIG_HOME=" + home.str() + "/config",
                                    "XDG_RUNTIME_DIR=" + home.str(), "TMUX_TMPDIR=" + home.str()},
                    .errors = Errors::quiet},
                   services);
    if (!bus.isRunning()) GTEST_SKIP() << "no dbus-daemon";
    const uint16_t port = freePort();
    // The working directory matters: the name "storefront" and the description expected below both
    // come from it.
    TestProcess server({kPython, "-m", "http.server", std::to_string(port), "--bind", "127.0.0.1"},
                       {.directory = project, .errors = Errors::quiet});
    // The server must be listening before the first query, whose scan has to find it.
    ASSERT_TRUE(eventually([&] { return accepting(port); }));

    auto client = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "search");
    ASSERT_TRUE(client.isConnected());
    // A destructor does this so that it also runs when a failed ASSERT returns early. Declared
    // after the bus and the client, it is destroyed before them, while the daemon can still be
    // asked for the pid.
    struct Cleanup {
        QDBusConnection& bus;
        ~Cleanup() {
            // The started tray is the bus daemon's child, not ours: end it by its pid.
            const QDBusReply<uint> pid = bus.interface()->servicePid(kBusName);
            // The reply is invalid if the program never started. A pid of 0 must not get through,
            // since kill would then signal the test's own process group.
            if (pid.isValid() && pid.value() > 0) ::kill(pid_t(pid.value()), SIGKILL);
            QDBusConnection::disconnectFromBus("search");
        }
    } cleanup{client};
    // Asking for the owner does not start the program, so this proves that the query below is what
    // starts it.
    ASSERT_FALSE(client.interface()->isServiceRegistered(kBusName).value());

    const QString gnome = QStringLiteral("org.gnome.Shell.SearchProvider2");
    // The pid, a dash and the port: process 4321 on port 3000 has the id "4321-3000".
    const QString id = QString::number(server.pid()) + "-" + QString::number(port);
    auto found = call(client, kGnomePath, gnome, "GetInitialResultSet",
                      {QStringList{QString::number(port)}});
    ASSERT_EQ(found.type(), QDBusMessage::ReplyMessage) << found.errorMessage().toStdString();
    // Another process may mention the number too, should the test run beside others.
    EXPECT_TRUE(found.arguments().value(0).toStringList().contains(id));
    // The project's folder is this test's own.
    const QString folder = QString::fromStdString(home.path().filename().string());
    // A subsearch narrows the earlier ids by new terms. Both terms are in upper case to show that
    // case is ignored, and each must match.
    EXPECT_EQ(call(client, kGnomePath, gnome, "GetSubsearchResultSet",
                   {QStringList{id}, QStringList{"STOREFRONT", folder.toUpper()}})
                  .arguments()
                  .value(0)
                  .toStringList(),
              QStringList{id});
    // The term begins with a folder name that does match, so a match on only part of a term would
    // show up here.
    EXPECT_TRUE(
        call(client, kGnomePath, gnome, "GetInitialResultSet", {QStringList{folder + "-no-such"}})
            .arguments()
            .value(0)
            .toStringList()
            .isEmpty());

    const auto metas = call(client, kGnomePath, gnome, "GetResultMetas", {QStringList{id}});
    ASSERT_EQ(metas.type(), QDBusMessage::ReplyMessage) << metas.errorMessage().toStdString();
    // GNOME Shell expects exactly this type, an array of string-to-variant maps, so the signature
    // is checked before decoding.
    EXPECT_EQ(metas.signature(), "aa{sv}");
    QList<QVariantMap> shown;
    // Qt hands over nested containers undecoded, as a QDBusArgument that has to be streamed into a
    // matching type.
    metas.arguments().value(0).value<QDBusArgument>() >> shown;
    ASSERT_EQ(shown.size(), 1);
    const QString title = shown[0].value("name").toString();
    // The age is in whole seconds, as the server has only just started: "storefront — :3000, 4s".
    EXPECT_TRUE(QRegularExpression("^storefront \u2014 :" + QString::number(port) + ", \\d+s$")
                    .match(title)
                    .hasMatch())
        << title.toStdString();
    EXPECT_EQ(shown[0].value("id").toString(), id);
    EXPECT_EQ(shown[0].value("description").toString(), QString::fromStdString(project));
    EXPECT_EQ(shown[0].value("gicon").toString(), tray::kIconName);

    const QString runner = QStringLiteral("org.kde.krunner1");
    const auto actions = call(client, "/runner", runner, "Actions", {});
    EXPECT_EQ(actions.signature(), "a(sss)");
    // The port is written with a colon this time, where the GNOME query used the bare number.
    const auto matches = call(client, "/runner", runner, "Match", {":" + QString::number(port)});
    ASSERT_EQ(matches.type(), QDBusMessage::ReplyMessage) << matches.errorMessage().toStdString();
    EXPECT_EQ(matches.signature(), "a(sssida{sv})");
    // The const is needed: on a non-const QDBusArgument, beginStructure() picks the overload that
    // writes instead of reading.
    const QDBusArgument list = matches.arguments().value(0).value<QDBusArgument>();
    std::vector<std::tuple<QString, QString, int, double>> read;
    list.beginArray();
    while (!list.atEnd()) {
        QString matchId, text, icon;
        int type = 0;
        double relevance = 0;
        QVariantMap properties;
        list.beginStructure();
        // The fields must be read in the order of the signature, sssida{sv}: three strings, an
        // int, a double and a map.
        list >> matchId >> text >> icon >> type >> relevance >> properties;
        list.endStructure();
        read.emplace_back(matchId, text, type, relevance);
        if (matchId == id) {
            EXPECT_EQ(properties.value("subtext").toString(), QString::fromStdString(project));
        }
    }
    list.endArray();
    // Matches for other processes may be in the list, so this server's is picked out by its id.
    const auto mine = std::find_if(read.begin(), read.end(),
                                   [&](const auto& match) { return std::get<0>(match) == id; });
    ASSERT_NE(mine, read.end());
    EXPECT_TRUE(std::get<1>(*mine).startsWith("storefront \u2014 :" + QString::number(port)));
    EXPECT_EQ(std::get<2>(*mine), 100) << "the port itself is an exact match";
    // 1.0 is the top of KRunner's relevance range and exact in binary, so comparing for equality
    // is sound.
    EXPECT_EQ(std::get<3>(*mine), 1.0);

    // KRunner's Kill stops the real server.
    const auto killed = call(client, "/runner", runner, "Run", {id, QStringLiteral("kill")});
    EXPECT_EQ(killed.type(), QDBusMessage::ReplyMessage) << killed.errorMessage().toStdString();
    // The reply only tells that the call was answered; the end of the process proves the kill. The
    // limit is converted from milliseconds to seconds.
    EXPECT_TRUE(server.wait(kEventLoopWaitMs / 1000.0).has_value());
}

} // namespace
} // namespace tarnwick
