#include "discovery/WatcherTable.hpp"

#include "base/UnicodeText.hpp"
#include "discovery/DevelopmentClassifier.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace tarnwick {

namespace {

struct Watcher {
    std::string_view words; // whole words of the command line, lower case
    std::string_view shown;
};

// The more particular spelling of a tool comes first. cargo and dotnet run their watchers as
// programs of their own ("cargo-watch watch", "dotnet dotnet-watch.dll"). The package
// managers count when they run the project's development script.
// clang-format off
constexpr std::array<Watcher, 21> kWatchers{{
    {"nodemon", "nodemon"},
    {"cargo-watch", "cargo watch"},
    {"cargo watch", "cargo watch"},
    {"watchexec", "watchexec"},
    {"air", "air"},
    {"dotnet-watch", "dotnet watch"},
    {"dotnet watch", "dotnet watch"},
    {"ts-node-dev", "ts-node-dev"},
    {"tsx watch", "tsx watch"},
    {"entr", "entr"},
    {"reflex", "reflex"},
    {"npm run dev", "npm run dev"},
    {"npm start", "npm start"},
    {"pnpm run dev", "pnpm run dev"},
    {"pnpm dev", "pnpm dev"},
    {"pnpm start", "pnpm start"},
    {"yarn run dev", "yarn run dev"},
    {"yarn dev", "yarn dev"},
    {"yarn start", "yarn start"},
    {"bun run dev", "bun run dev"},
    {"bun dev", "bun dev"},
}};

constexpr std::array<std::string_view, 10> kShells{
    "sh", "bash", "zsh", "fish", "dash", "ksh", "mksh", "ash", "csh", "tcsh",
};
// clang-format on

// The command line in lower case, its words joined by single spaces, each path reduced to the
// stem of its last name: a folder such as ~/src/air-quality names no tool, and a script run by
// an interpreter (".../yarn/bin/yarn.js start") reads as the tool's own command.
std::u32string commandWords(const std::vector<std::string>& arguments) {
    std::string joined;
    for (const auto& argument : arguments) {
        std::string_view rest = argument;
        while (!rest.empty()) {
            const size_t space = rest.find(' ');
            std::string_view word = rest.substr(0, space);
            rest.remove_prefix(space == std::string_view::npos ? rest.size() : space + 1);
            if (const size_t slash = word.rfind('/'); slash != std::string_view::npos) {
                word.remove_prefix(slash + 1);
                if (const size_t dot = word.rfind('.'); dot != 0 && dot != std::string_view::npos)
                    word = word.substr(0, dot);
            }
            if (word.empty()) continue;
            if (!joined.empty()) joined += ' ';
            joined += word;
        }
    }
    return text::toCodePoints(text::toLower(joined));
}

} // namespace

std::optional<std::string> watcherName(const std::vector<std::string>& arguments) {
    const std::u32string words = commandWords(arguments);
    if (words.empty()) return std::nullopt;
    for (const auto& watcher : kWatchers)
        if (containsWord(words, text::toCodePoints(watcher.words)))
            return std::string(watcher.shown);
    return std::nullopt;
}

bool isSessionShell(const std::string& name,
                    const std::optional<std::vector<std::string>>& arguments) {
    const std::string lower = text::toLower(name);
    if (std::find(kShells.begin(), kShells.end(), lower) == kShells.end()) return false;
    if (!arguments) return true;
    // Options alone ("-l", "--login"); a script or the text of -c makes it a runner.
    for (size_t i = 1; i < arguments->size(); ++i)
        if (!(*arguments)[i].starts_with('-')) return false;
    return true;
}

} // namespace tarnwick
