/*
 * Checks how a process is judged to be a development process from its command, its working
 * directory and the path of its executable. A fake process source supplies the path and counts the
 * lookups, so the tests can also tell whether a verdict was reached without reading it. The folder
 * rules depend on $HOME, which the tests that use them set for their own duration.
 */
#include "discovery/DevelopmentClassifier.hpp"

#include "tests/support/ScopedEnvironment.hpp"

#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace tarnwick;
using tarnwick::testing::ScopedEnvironment;

namespace {

// Knows only executable paths, and counts how often one is asked for.
class FakePaths final : public ProcessInfoSource {
public:
    std::map<int32_t, std::string> paths;
    // Mutable because the interface's lookup is const and still has to be counted.
    mutable int pathReads = 0;

    std::optional<std::string> executablePath(int32_t pid) const override {
        // Counted before the search, so a lookup that finds nothing counts too.
        ++pathReads;
        const auto it = paths.find(pid);
        return it == paths.end() ? std::nullopt : std::optional(it->second);
    }
    // The remaining lookups give nothing, so no verdict here can rest on them.
    std::optional<std::string> workingDirectory(int32_t) const override { return std::nullopt; }
    ProcessCounters counters(int32_t) const override { return {}; }
    std::optional<BsdInfo> bsdInfo(int32_t) const override { return std::nullopt; }
    std::optional<ParentAndName> processTable(int32_t) const override { return std::nullopt; }
    std::optional<std::string> deviceName(uint64_t) const override { return std::nullopt; }
};

// The home folder without a trailing slash, so that a case can append its own.
const std::string H = "/home/tester";

struct Case {
    // A known name counts when no letter or digit touches it: "my-node-app" and "node_server"
    // pass, "xnode node2" does not, and "go" is not found in "google chrome". Upper and lower case
    // are alike, as "NODE" shows.
    std::string command;
    // A folder below home speaks for a project even when the command is unknown, as with "nodejs"
    // in shop. Home itself does not count, nor does a sibling such as /home/testerx/shop, so the
    // comparison has to include the slash after home. Folders such as Music, Library or .config
    // are left out in exactly that spelling and only directly below home: "music" and
    // "src/Library" pass.
    std::optional<std::string> cwd;
    // The path can overrule a good name: "node" is accepted from /usr/bin but not from inside an
    // app bundle in /Applications.
    std::optional<std::string> path;
    bool expected;
};

TEST(DevelopmentClassifier, Classifies) {
    const ScopedEnvironment home("HOME",
                                 "/home/tester/"); // a trailing slash in $HOME does not count
    // Some cases show which rule wins. "Spotify" and "Google Drive" are refused even in a project
    // folder, while "google chrome" is accepted there. The Raycast folder turns down even "node",
    // in upper or lower case, but only with a slash after it; without the slash the folder itself
    // does not match and the name decides.
    const std::vector<Case> cases = {
        {"Python", std::nullopt, std::nullopt, true},
        {"python3.11", std::nullopt, std::nullopt, true},
        {"NODE", std::nullopt, std::nullopt, true},
        {"nodejs", std::nullopt, std::nullopt, false},
        {"nodejs", H + "/shop", std::nullopt, true},
        {"Spotify", H + "/shop", std::nullopt, false},
        {"node", std::nullopt, "/Applications/Dia.app/Contents/MacOS/node", false},
        {"node", std::nullopt, "/Applications/Media.app/Contents/MacOS/node", false},
        {"node", H + "/Library/Application Support/com.raycast.macos/extensions/x", std::nullopt,
         false},
        {"node", H + "/LIBRARY/APPLICATION SUPPORT/COM.RAYCAST.MACOS/", std::nullopt, false},
        {"node", "/HOME/TESTER/library/application support/com.raycast.macos/x", std::nullopt,
         false},
        {"node", H + "/Library/Application Support/com.raycast.macos", std::nullopt, true},
        {"Google Drive", H + "/shop", std::nullopt, false},
        {"ControlCe", std::nullopt, "/System/Library/CoreServices/ControlCenter.app/x", false},
        {"control center", std::nullopt, std::nullopt, false},
        {"server", H, std::nullopt, false},
        {"server", H + "/", std::nullopt, true},
        {"server", H + "x/shop", std::nullopt, false},
        {"server", "/srv/shop", std::nullopt, false},
        {"server", H + "/Music/x", std::nullopt, false},
        {"server", H + "//Music/x", std::nullopt, false},
        {"server", H + "/music/x", std::nullopt, true},
        {"server", H + "/Google Drive/x", std::nullopt, false},
        {"server", H + "/Library/x", std::nullopt, false},
        {"server", H + "/Applications/x", std::nullopt, false},
        {"server", H + "/.Trash/x", std::nullopt, false},
        {"server", H + "/Movies", std::nullopt, false},
        {"server", H + "/Pictures/x/y", std::nullopt, false},
        {"server", H + "/applications/x", std::nullopt, true},
        {"server", H + "/.cache/x", std::nullopt, false},
        {"server", H + "/.config/app", std::nullopt, false},
        {"server", H + "/.local/share/x", std::nullopt, false},
        {"server", H + "/.var/app/x", std::nullopt, false},
        {"server", H + "/snap/code/1", std::nullopt, false},
        {"server", H + "/Videos", std::nullopt, false},
        {"server", H + "/videos/x", std::nullopt, true},
        {"server", H + "/src/Library", std::nullopt, true},
        {"server", std::nullopt, std::nullopt, false},
        {"go", std::nullopt, std::nullopt, true},
        {"google chrome", std::nullopt, std::nullopt, false},
        {"google chrome", H + "/shop", std::nullopt, true},
        {"my-node-app", std::nullopt, std::nullopt, true},
        {"node_server", std::nullopt, std::nullopt, true},
        {"cargo-watch", std::nullopt, std::nullopt, true},
        {"/usr/bin/ruby", std::nullopt, std::nullopt, true},
        {"xnode node2 node", std::nullopt, std::nullopt, true}, // a later occurrence counts
        {"xnode node2", std::nullopt, std::nullopt, false},
        {"éruby", std::nullopt, std::nullopt, false}, // a non-ASCII letter is a neighbour too
        {"ruby٣", std::nullopt, std::nullopt, false}, // and so is a non-ASCII digit
        {"ruby·x", std::nullopt, std::nullopt, true},
        {"ÀNG", std::nullopt, std::nullopt, false},
        {"", std::nullopt, std::nullopt, false},
        {"node", std::nullopt, "/usr/bin/node", true},
    };
    for (const auto& c : cases) {
        // A new source for each case, so a path from one case cannot leak into the next.
        FakePaths info;
        if (c.path) info.paths[42] = *c.path;
        EXPECT_EQ(classifyDevelopmentProcess(info, 42, c.command, c.cwd), c.expected)
            << c.command << " | " << c.cwd.value_or("<none>") << " | " << c.path.value_or("<none>");
    }
}

TEST(DevelopmentClassifier, GoogleDriveIsJudgedBeforeThePathIsRead) {
    const ScopedEnvironment home("HOME", "/home/tester");
    for (const std::string command : {"Google Drive", "GoogleDriveFS", "my google drive helper"}) {
        FakePaths info;
        // Path and folder both speak for a development process here, so the refusal can only come
        // from the command.
        info.paths[7] = "/usr/bin/node";
        EXPECT_FALSE(classifyDevelopmentProcess(info, 7, command, H + "/shop")) << command;
        EXPECT_EQ(info.pathReads, 0) << command;
    }
    FakePaths info;
    classifyDevelopmentProcess(info, 7, "node", std::nullopt);
    // The counterpart to the zero above: an ordinary command does read the path, and reads it
    // once.
    EXPECT_EQ(info.pathReads, 1);
}

TEST(DevelopmentClassifier, EmptyPathCountsAsNone) {
    FakePaths info;
    // Pid 3 has an empty path and pid 4 has none; both come back as nullopt.
    info.paths[3] = "";
    EXPECT_EQ(processPath(info, 3), std::nullopt);
    EXPECT_EQ(processPath(info, 4), std::nullopt);
}

} // namespace
