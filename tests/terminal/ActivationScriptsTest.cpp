/*
 * Checks the AppleScript text that brings a terminal to the front, from the choice of an action
 * down to the quoting of a directory. Scripts are compared whole, so a changed indent or line
 * break in the generator fails here too. One list of awkward directory names serves two tests: the
 * first compares the quoted text, the second hands the command to a real /bin/sh and looks at
 * where it ends up. Only that last test starts a process or touches the file system.
 */
#include "terminal/ActivationScripts.hpp"

#include "base/ProgramRunner.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace tarnwick {
namespace {

// `activate` stands before the search, so the application comes forward even when no session has
// the device. The `return` ends all three loops at the first match.
const std::string kItermSession004 = "tell application \"iTerm\"\n"
                                     "    activate\n"
                                     "    repeat with w in windows\n"
                                     "        repeat with t in tabs of w\n"
                                     "            repeat with s in sessions of t\n"
                                     "                if tty of s is \"/dev/ttys004\" then\n"
                                     "                    select w\n"
                                     "                    tell w to select t\n"
                                     "                    tell t to select s\n"
                                     "                    return\n"
                                     "                end if\n"
                                     "            end repeat\n"
                                     "        end repeat\n"
                                     "    end repeat\n"
                                     "end tell";

// Here the device belongs to the tab, so there is one loop fewer than for iTerm. The tab is
// selected within its window first, then that window is raised.
const std::string kTerminalTab001 = "tell application \"Terminal\"\n"
                                    "    activate\n"
                                    "    repeat with w in windows\n"
                                    "        repeat with t in tabs of w\n"
                                    "            if tty of t is \"/dev/ttys001\" then\n"
                                    "                set selected tab of w to t\n"
                                    "                set frontmost of w to true\n"
                                    "                return\n"
                                    "            end if\n"
                                    "        end repeat\n"
                                    "    end repeat\n"
                                    "end tell";

// The literal brings its own double quotes: a caller passes "cd '/srv'" with them included. The
// script ends at `end tell` without a newline.
std::string newWindow(const std::string& literal) {
    return "tell application \"Terminal\"\n    activate\n    do script " + literal + "\nend tell";
}

// The device changes the outcome for iTerm and Terminal only. The two editors are just activated
// either way, and an unknown kind gets a new window even when a device is given.
TEST(ActivationScripts, ChoosesTheActionByKindAndDevice) {
    struct Case {
        TerminalKind kind;
        bool hasTty;
        TerminalAction expected;
    };
    // Each kind stands here twice, with and without a device, so a new kind needs two rows of its
    // own.
    const std::vector<Case> cases = {
        {TerminalKind::iterm, true, TerminalAction::selectItermSession},
        {TerminalKind::iterm, false, TerminalAction::activateIterm},
        {TerminalKind::terminal, true, TerminalAction::selectTerminalTab},
        {TerminalKind::terminal, false, TerminalAction::newTerminalWindow},
        {TerminalKind::cursor, true, TerminalAction::activateCursor},
        {TerminalKind::cursor, false, TerminalAction::activateCursor},
        {TerminalKind::vscode, true, TerminalAction::activateVsCode},
        {TerminalKind::vscode, false, TerminalAction::activateVsCode},
        {TerminalKind::unknown, true, TerminalAction::newTerminalWindow},
        {TerminalKind::unknown, false, TerminalAction::newTerminalWindow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.kind)) + (c.hasTty ? " with device" : " without"));
        EXPECT_EQ(terminalAction(c.kind, c.hasTty), c.expected);
    }
}

TEST(ActivationScripts, BuildsTheScriptOfEachRow) {
    struct Case {
        std::string label;
        TerminalKind kind;
        std::optional<std::string> tty;
        std::optional<std::string> cwd;
        std::string expected;
    };
    // The fallback shows up in one row only, where Terminal has neither a device nor a directory.
    // Every other row must produce a script that owes nothing to it.
    const std::string home = "/Users/me";
    const std::vector<Case> cases = {
        {"iTerm2 session", TerminalKind::iterm, "ttys004", "/work", kItermSession004},
        {"device already under /dev", TerminalKind::iterm, "/dev/ttys004", std::nullopt,
         kItermSession004},
        {"iTerm2 without a device", TerminalKind::iterm, std::nullopt, "/work",
         "tell application \"iTerm\" to activate"},
        {"Terminal tab", TerminalKind::terminal, "ttys001", std::nullopt, kTerminalTab001},
        {"Terminal without device or directory opens home", TerminalKind::terminal, std::nullopt,
         std::nullopt, newWindow("\"cd '/Users/me'\"")},
        {"unknown opens its directory", TerminalKind::unknown, std::nullopt, "/Users/me/My Project",
         newWindow("\"cd '/Users/me/My Project'\"")},
        {"unknown with a device still opens a window", TerminalKind::unknown, "ttys009", "/srv",
         newWindow("\"cd '/srv'\"")},
        {"Cursor with a device only activates", TerminalKind::cursor, "ttys002", "/work",
         "tell application \"Cursor\" to activate"},
        {"VS Code", TerminalKind::vscode, std::nullopt, "/work",
         "tell application \"Visual Studio Code\" to activate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(activationScript(c.kind, c.tty, c.cwd, home), c.expected);
    }
}

// The prefix that counts is "/dev/" with its closing slash. "/devious" begins with "/dev" but does
// not lie in that folder, so it is prefixed like any other name and becomes "/dev//devious".
TEST(ActivationScripts, DevicePathGainsDevOnlyWhenMissing) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ttys004", "/dev/ttys004"},
        {"pts/3", "/dev/pts/3"},
        {"/dev/pts/3", "/dev/pts/3"},
        {"/devious", "/dev//devious"},
    };
    for (const auto& [tty, expected] : cases)
        EXPECT_EQ(devicePath(tty), expected) << tty;
}

// Directories with every character a shell or the script literal could misread.
struct QuotingCase {
    std::string label;
    // The last component of the path as it stands on disk. It must hold no slash, because the
    // shell test creates a single level below its base folder.
    std::string name;
    std::string literal; // the string literal of the script's third line
};

// Two layers of quoting are expected. The shell layer wraps the path in single quotes and turns an
// apostrophe into '\''; the script layer then puts a backslash before each backslash and double
// quote. So it's becomes 'it'\''s' and then 'it'\\''s'. Rows with a newline are ordinary literals,
// since \n in a raw one would be two characters.
const std::vector<QuotingCase> kQuotingCases = {
    {"space", "a b", R"("cd '/base/a b'")"},
    {"apostrophe", "it's", R"("cd '/base/it'\\''s'")"},
    {"double quote", "say \"hi\"", R"("cd '/base/say \"hi\"'")"},
    {"backslash", "back\\slash", R"("cd '/base/back\\slash'")"},
    {"dollar", "$HOME", R"("cd '/base/$HOME'")"},
    {"backquote", "`date`", R"("cd '/base/`date`'")"},
    {"semicolon", "a;touch pwned", R"("cd '/base/a;touch pwned'")"},
    {"newline", "a\nb", "\"cd '/base/a\nb'\""},
    {"all at once", "'\"\\$`; \n", "\"cd '/base/'\\\\''\\\"\\\\$`; \n'\""},
};

TEST(ActivationScripts, QuotesTheDirectoryOfANewWindow) {
    for (const auto& c : kQuotingCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(newTerminalWindowScript("/base/" + c.name), newWindow(c.literal));
    }
}

// The command the new window runs, given to a real shell: it changes to exactly the
// directory and runs nothing else.
TEST(ActivationScripts, TheShellChangesToExactlyTheDirectory) {
    const testing::TempDir folder;
    // With an empty base the directories below would be created at the root of the file system, so
    // the test stops here.
    ASSERT_FALSE(folder.path().empty());
    // The first `cd` of the shell command takes this path unquoted, so it must hold no space or
    // other character that the shell treats specially.
    const std::string base = folder.str();

    for (const auto& c : kQuotingCases) {
        SCOPED_TRACE(c.label);
        const std::string directory = base + "/" + c.name;
        // False for a directory that already exists, so a name listed twice in the table fails
        // here.
        ASSERT_TRUE(std::filesystem::create_directory(directory));
        // Started in the base folder, so a command that escaped its quotes would leave its
        // traces there; the final directory is framed so a trailing newline survives.
        const auto output = program::capture(
            "/bin/sh", {"-c", "cd " + base + " && " + changeDirectoryCommand(directory) +
                                  " && printf '[%s]' \"$(pwd -P; echo .)\""});
        ASSERT_TRUE(output.has_value());
        // Command substitution strips trailing newlines, but the dot from `echo .` stands behind
        // them. For "a\nb" the output ends in "/a\nb\n.]", where the last newline is the one `pwd`
        // prints. Because `pwd -P` resolves symbolic links, the base folder must already be a
        // resolved path.
        EXPECT_EQ(*output, "[" + directory + "\n.]");
        // A default-constructed iterator is the end iterator, so equality means that the directory
        // is empty.
        EXPECT_EQ(std::filesystem::directory_iterator(directory),
                  std::filesystem::directory_iterator());
    }
    // Without quotes, the row "a;touch pwned" would fail to enter a folder "a" and then run `touch
    // pwned` in the base folder, which the check inside the loop does not look at.
    EXPECT_FALSE(std::filesystem::exists(base + "/pwned"));
}

} // namespace
} // namespace tarnwick
