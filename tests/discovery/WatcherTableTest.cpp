/*
 * Pins two independent classifiers of command lines. One turns an argument list into the name of a
 * file watcher or development launcher, or into nothing; the other decides whether a process is a
 * shell that a user sits at. Each test walks a table of inputs and expected answers, and its
 * non-fatal expectations let the remaining rows run after one fails.
 */
#include "discovery/WatcherTable.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using Arguments = std::vector<std::string>;

// A program is recognised through its interpreter, folder path, file suffix and letter case: node
// with a path ending in nodemon.js, and NODEMON alone, both give nodemon. Package managers count
// by the script they run, so npm run dev is named while npm run build is not.
TEST(WatcherTable, NamesTheWatcherOrLauncherACommandLineRuns) {
    struct Case {
        Arguments arguments;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {{"node", "/usr/lib/node_modules/nodemon/bin/nodemon.js", "server.js"}, "nodemon"},
        {{"/bin/sh", "/opt/tests/nodemon.sh", "./listener"}, "nodemon"},
        {{"NODEMON"}, "nodemon"},
        {{"/home/u/.cargo/bin/cargo-watch", "watch", "-x", "run"}, "cargo watch"},
        {{"cargo", "watch", "-x", "run"}, "cargo watch"},
        {{"watchexec", "-r", "--", "go", "run", "."}, "watchexec"},
        {{"/home/u/go/bin/air", "-c", ".air.toml"}, "air"},
        {{"dotnet",
          "/usr/share/dotnet/sdk/8.0.1/DotnetTools/dotnet-watch/8.0.1/tools/net8.0/any/"
          "dotnet-watch.dll",
          "run"},
         "dotnet watch"},
        {{"dotnet", "watch", "run"}, "dotnet watch"},
        {{"node", "node_modules/.bin/ts-node-dev", "src/index.ts"}, "ts-node-dev"},
        {{"node", "node_modules/.bin/tsx", "watch", "src/index.ts"}, "tsx watch"},
        {{"entr", "-r", "./server"}, "entr"},
        // A package manager that rewrote its title into one text, and one that did not.
        {{"npm run dev"}, "npm run dev"},
        {{"node", "/usr/bin/pnpm", "run", "dev"}, "pnpm run dev"},
        {{"node", "/usr/lib/node_modules/pnpm/bin/pnpm.cjs", "dev"}, "pnpm dev"},
        {{"node", "/usr/share/yarn/bin/yarn.js", "start"}, "yarn start"},
        {{"bun", "run", "dev"}, "bun run dev"},
        // Words, not parts of words; and the names of folders on the way do not count.
        {{"npm", "run", "build"}, std::nullopt},
        {{"node", "/home/u/src/nodemon-demo/server.js"}, std::nullopt},
        {{"python3", "-m", "airflow", "webserver"}, std::nullopt},
        {{"pnpm", "start"}, "pnpm start"},
        {{"/usr/bin/bash"}, std::nullopt},
        {{"sh", "-c", "node server.js"}, std::nullopt},
        {{""}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& argument : c.arguments)
            line += argument + " ";
        EXPECT_EQ(watcherName(c.arguments), c.expected) << line;
    }
}

// The name must be a shell's in full, so bashful fails, and the arguments must give it nothing to
// run: -l and --login are accepted, -c or a script path is not. Arguments that are unknown
// (nullopt) leave the name to decide, giving true for bash.
TEST(WatcherTable, TellsTheUsersShellFromAShellThatRunsSomething) {
    struct Case {
        std::string name;
        std::optional<Arguments> arguments;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"bash", Arguments{"-bash"}, true},
        {"zsh", Arguments{"/usr/bin/zsh", "-l"}, true},
        {"fish", Arguments{"fish", "--login"}, true},
        {"bash", std::nullopt, true},
        {"sh", Arguments{"sh", "-c", "node server.js"}, false},
        {"bash", Arguments{"bash", "./dev.sh"}, false},
        {"node", Arguments{"node"}, false},
        {"bashful", Arguments{"bashful"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSessionShell(c.name, c.arguments), c.expected) << c.name;
}

} // namespace
} // namespace tarnwick
