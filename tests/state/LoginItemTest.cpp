/*
 * Checks starting at login through an XDG autostart entry, a desktop file below the configuration
 * folder. Each test gives the login item a temporary folder as its configuration, switches it or
 * plants an entry there, and then looks at both the answers and the file on disk. The file is the
 * only state that outlasts an item, so a second item on the same folder must reach the same
 * answer. Failures come back as false and as a line passed to the log callback.
 */
#include "state/linux/XdgAutostartLoginItem.hpp"

#include "tests/support/TempDir.hpp"

#include <climits>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace tarnwick {
namespace {

using testing::TempDir;

// A file that cannot be opened gives an empty string, so a missing entry fails the text checks
// below instead of throwing.
std::string readText(const std::string& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LoginItem, RegisteringWritesAnAutostartEntryForTheRunningProgram) {
    TempDir config;
    std::vector<std::string> logged;
    // Without a program path the item has to find the running program itself; the Exec check
    // compares that with /proc/self/exe.
    XdgAutostartLoginItem item(config.str(), std::nullopt,
                               [&](const std::string& l) { logged.push_back(l); });
    EXPECT_EQ(item.desktopFilePath(), config.str() + "/autostart/org.tarnwick.Tarnwick.desktop");
    EXPECT_FALSE(item.isEnabled());

    ASSERT_TRUE(item.setLaunchAtLogin(true));
    EXPECT_TRUE(item.isEnabled());
    const std::string entry = readText(item.desktopFilePath());
    // rfind with position 0 can match only at the start: the group header must be the first line.
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(entry.find("\nExec=" + std::filesystem::read_symlink("/proc/self/exe").string() +
                         " --autostart\n"),
              std::string::npos);
    // Desktops that can start it after their panel (with the tray) do so.
    for (const char* key : {"\nX-KDE-autostart-after=panel\n", "\nX-GNOME-Autostart-Delay=3\n",
                            "\nX-LXQt-Need-Tray=true\n"})
        EXPECT_NE(entry.find(key), std::string::npos) << key;
    // A later run sees the registration.
    EXPECT_TRUE(XdgAutostartLoginItem(config.str()).isEnabled());

    // Switching off deletes the entry; it is not merely marked as hidden.
    ASSERT_TRUE(item.setLaunchAtLogin(false));
    EXPECT_FALSE(std::filesystem::exists(item.desktopFilePath()));
    EXPECT_FALSE(item.isEnabled());
    EXPECT_TRUE(item.setLaunchAtLogin(false)) << "removing what is not there succeeds";
    EXPECT_TRUE(logged.empty());
}

TEST(LoginItem, AnEntrySwitchedOffByTheDesktopIsNotEnabled) {
    struct Case {
        std::string entry;
        bool enabled;
    };
    // Only keys of the [Desktop Entry] group count. Hidden=true under [Desktop Action quit] or in
    // a comment line leaves the entry enabled, while spaces around the equals sign do not stop the
    // key from being read.
    const std::vector<Case> cases = {
        {"[Desktop Entry]\nType=Application\nExec=/usr/bin/tarnwick\n", true},
        {"[Desktop Entry]\nExec=/usr/bin/tarnwick\nHidden=true\n", false},
        {"[Desktop Entry]\nHidden = true\n", false},
        {"[Desktop Entry]\nHidden=false\n", true},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n", true},
        {"[Desktop Entry]\nExec=x\n[Desktop Action quit]\nHidden=true\n", true},
        {"# Hidden=true\n[Desktop Entry]\nExec=x\n", true},
    };
    for (const auto& c : cases) {
        TempDir config;
        config.write("autostart/org.tarnwick.Tarnwick.desktop", c.entry);
        EXPECT_EQ(XdgAutostartLoginItem(config.str()).isEnabled(), c.enabled) << c.entry;
    }
}

// An entry under the old file name must not stay beside the new one, or the desktop could start
// the program twice.
TEST(LoginItem, TheEntryOfAnEarlierVersionIsTakenOverWithItsState) {
    for (const bool enabled : {true, false}) {
        TempDir config;
        config.write("autostart/tarnwick.desktop",
                     std::string("[Desktop Entry]\nType=Application\nExec=/usr/bin/tarnwick\n") +
                         (enabled ? "" : "Hidden=true\n"));
        XdgAutostartLoginItem item(config.str(), "/usr/bin/tarnwick");
        EXPECT_EQ(item.isEnabled(), enabled);
        EXPECT_FALSE(std::filesystem::exists(config.path() / "autostart/tarnwick.desktop"));
        const std::string entry = readText(item.desktopFilePath());
        // An enabled entry is written anew, with --autostart and the keys for a late start, which
        // the old text lacked. A disabled one has to stay disabled, or the move would undo the
        // user's choice.
        if (enabled) {
            EXPECT_NE(entry.find("\nExec=/usr/bin/tarnwick --autostart\n"), std::string::npos)
                << entry;
            EXPECT_NE(entry.find("\nX-KDE-autostart-after=panel\n"), std::string::npos);
        } else {
            EXPECT_NE(entry.find("Hidden=true"), std::string::npos) << "the user's off stays";
        }
    }
}

TEST(LoginItem, AFailedRegistrationIsLoggedAndAnsweredFalse) {
    TempDir folder;
    // A configuration "folder" that is a file: nothing can be created below it, even as root.
    const std::string blocked = folder.write("not-a-folder", "");
    std::vector<std::string> logged;
    XdgAutostartLoginItem item(blocked, "/usr/bin/tarnwick",
                               [&](const std::string& l) { logged.push_back(l); });
    // Switching off fails here too: a path through a regular file gives "Not a directory", which
    // is not the same as an entry that is simply absent and counts as removed.
    EXPECT_FALSE(item.setLaunchAtLogin(true));
    EXPECT_FALSE(item.setLaunchAtLogin(false));
    EXPECT_EQ(logged, (std::vector<std::string>{"LoginItem registration failed: Not a directory",
                                                "LoginItem registration failed: Not a directory"}));
    EXPECT_FALSE(item.isEnabled());
}

TEST(LoginItem, TheProgramPathIsQuotedAsDesktopEntriesRequire) {
    // A percent sign is doubled because it starts a field code in Exec, and needs no quotes by
    // itself. A space, a dollar sign or a quote puts the path in quotes. The latter two also get a
    // backslash, which is itself doubled because the value is unescaped once as a string before
    // the quoting is read: /opt/$x becomes "/opt/\\$x" in the file.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/usr/bin/tarnwick", "/usr/bin/tarnwick"},
        {"/opt/my apps/tarnwick", "\"/opt/my apps/tarnwick\""},
        {"/opt/100%/tarnwick", "/opt/100%%/tarnwick"},
        {"/opt/$x/tarnwick", "\"/opt/\\\\$x/tarnwick\""},
        {"/opt/a\"b/tarnwick", "\"/opt/a\\\\\"b/tarnwick\""},
    };
    for (const auto& [path, exec] : cases)
        EXPECT_EQ(XdgAutostartLoginItem::execValue(path), exec) << path;
}

} // namespace
} // namespace tarnwick
