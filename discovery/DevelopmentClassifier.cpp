/*
 * Sorts processes into development servers and the rest by command, executable path and working
 * directory. The grounds for refusal come first: Google Drive, then the excluded apps. A known
 * tool name in the command then accepts the process, and only when there is none does a working
 * directory under the home folder decide. The anonymous-namespace overloads take the home folder
 * as an argument, so one classification looks it up once for both folder tests.
 */
#include "discovery/DevelopmentClassifier.hpp"

#include "base/HomeFolder.hpp"
#include "base/UnicodeText.hpp"

#include <array>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tarnwick {

namespace {

// clang-format off
constexpr std::array<std::string_view, 51> kDevCommandNames{
    "node", "next-server", "next", "vite", "npm", "yarn", "pnpm", "bun", "deno", "python",
    "python3", "flask", "uvicorn", "gunicorn", "hypercorn", "django", "ruby", "rails", "puma",
    "rackup", "unicorn", "thin", "go", "air", "java", "gradle", "kotlin", "php", "artisan",
    "cargo", "rustc", "actix", "webpack", "esbuild", "rollup", "parcel", "ng",
    "vue-cli-service", "dotnet", "dart", "flutter", "elixir", "mix", "phoenix", "beam",
    "rails-server", "http-server", "serve", "nodemon", "ts-node", "tsx",
};

// Searched for as substrings of the lower-cased command and path, so an entry written with a
// capital would never match.
constexpr std::array<std::string_view, 9> kNonDevAppMarkers{
    "raycast", "com.raycast.macos",
    "spotify", "com.spotify.client",
    "controlcenter", "control center",
    "application support/dia", "company.thebrowser.dia", "dia.app",
};

constexpr std::array<std::string_view, 2> kGoogleDriveMarkers{"google drive", "googledrivefs"};

// Compared with what follows the home folder in a lower-cased path. The closing slash means that
// only folders inside this one match.
constexpr std::string_view kRaycastExtensionsPath =
    "/library/application support/com.raycast.macos/";

// The platform's seven, and the Linux folders that hold caches, settings and media.
constexpr std::array<std::string_view, 13> kExcludedHomeFolders{
    "Library", "Applications", ".Trash", "Music", "Movies", "Pictures", "Google Drive",
    ".cache", ".config", ".local", ".var", "snap", "Videos",
};
// clang-format on

template <size_t N>
std::unordered_set<std::string_view> makeSet(const std::array<std::string_view, N>& names) {
    // The views point at string literals, which live as long as the program, so the sets made here
    // can be kept in statics.
    return {names.begin(), names.end()};
}

// The development names as code points, for the word search.
const std::vector<std::u32string>& devCommandCodePoints() {
    // Converted once, on the first call, and shared afterwards by reference.
    static const std::vector<std::u32string> names = [] {
        std::vector<std::u32string> out;
        for (const auto name : kDevCommandNames)
            out.push_back(text::toCodePoints(name));
        return out;
    }();
    return names;
}

bool containsAny(std::string_view text, auto const& markers) {
    for (const auto marker : markers)
        if (text.find(marker) != std::string_view::npos) return true;
    return false;
}

// Both paths are lower-cased, so the case of the folders does not matter. With the home folder
// /Users/ann, a cwd of /Users/ann/Library/Application Support/com.raycast.macos/extensions/x
// leaves a remainder that starts with the constant, which gives true.
bool isRaycastExtensionDirectory(const std::optional<std::string>& cwd, const std::string& home) {
    if (!cwd) return false;
    const std::string lower = text::toLower(*cwd);
    const std::string lowerHome = text::toLower(home);
    if (!lower.starts_with(lowerHome)) return false;
    return std::string_view(lower).substr(lowerHome.size()).starts_with(kRaycastExtensionsPath);
}

bool isExcludedApp(const std::string& command, const std::optional<std::string>& cwd,
                   const std::optional<std::string>& path, const std::string& home) {
    if (isRaycastExtensionDirectory(cwd, home)) return true;
    if (containsAny(text::toLower(command), kNonDevAppMarkers)) return true;
    return path && containsAny(text::toLower(*path), kNonDevAppMarkers);
}

// Looks only at the first folder below home, and case counts. With home /home/ann,
// /home/ann/code/shop gives "code" and true, while /home/ann/.cache/x gives false. The slash added
// to the prefix keeps /home/anna from passing as a folder of /home/ann, and home itself without a
// trailing slash is no project either.
bool isUserProjectDirectory(const std::string& cwd, const std::string& home) {
    static const auto excluded = makeSet(kExcludedHomeFolders);
    const std::string prefix = home + "/";
    if (!cwd.starts_with(prefix)) return false;
    std::string_view rest = std::string_view(cwd).substr(prefix.size());
    // Doubled slashes would otherwise make the first folder name empty, and an excluded folder
    // would pass.
    while (rest.starts_with('/'))
        rest.remove_prefix(1);
    const std::string_view first = rest.substr(0, rest.find('/'));
    return !excluded.contains(first);
}

} // namespace

// `name` must not be empty, because the search moves on by its length after a rejected match.
// Looking for "go" in "gogo" rejects the match at 0 for the letter after it and the one at 2 for
// the letter before it, then finds no more.
bool containsWord(std::u32string_view text, std::u32string_view name) {
    size_t from = 0;
    while (true) {
        const size_t at = text.find(name, from);
        if (at == std::u32string_view::npos) return false;
        const size_t end = at + name.size();
        const bool leftOk = at == 0 || !text::isLetterOrNumber(text[at - 1]);
        const bool rightOk = end == text.size() || !text::isLetterOrNumber(text[end]);
        if (leftOk && rightOk) return true;
        from = end;
    }
}

std::optional<std::string> processPath(const ProcessInfoSource& info, int32_t pid) {
    auto path = info.executablePath(pid);
    if (!path || path->empty()) return std::nullopt;
    return path;
}

bool isGoogleDriveProcess(const std::string& command) {
    return containsAny(text::toLower(command), kGoogleDriveMarkers);
}

bool isRaycastExtensionDirectory(const std::optional<std::string>& cwd) {
    return cwd && isRaycastExtensionDirectory(cwd, homeFolder());
}

bool isExcludedApp(const std::string& command, const std::optional<std::string>& cwd,
                   const std::optional<std::string>& path) {
    // Only the Raycast folder test uses the home folder, and it returns false before that when
    // there is no cwd.
    return isExcludedApp(command, cwd, path, cwd ? homeFolder() : std::string());
}

// The set answers for a bare tool name; the word search then handles longer commands. "python3.11"
// is accepted because "python3" is followed by a dot, while "going" does not count as "go".
bool isDevCommand(const std::string& command) {
    static const auto names = makeSet(kDevCommandNames);
    const std::string lower = text::toLower(command);
    if (names.contains(lower)) return true;
    if (lower.empty()) return false;
    const std::u32string points = text::toCodePoints(lower);
    for (const auto& name : devCommandCodePoints())
        if (containsWord(points, name)) return true;
    return false;
}

bool isUserProjectDirectory(const std::string& cwd) {
    return isUserProjectDirectory(cwd, homeFolder());
}

bool classifyDevelopmentProcess(const ProcessInfoSource& info, int32_t pid,
                                const std::string& command, const std::optional<std::string>& cwd) {
    // Asked before processPath so that no executable path is read for a process that is refused
    // anyway.
    if (isGoogleDriveProcess(command)) return false;
    return classifyDevelopmentProcess(command, cwd, processPath(info, pid));
}

bool classifyDevelopmentProcess(const std::string& command, const std::optional<std::string>& cwd,
                                const std::optional<std::string>& path) {
    if (isGoogleDriveProcess(command)) return false;
    // Both folder tests compare with the home folder; without a cwd neither needs it.
    const std::string home = cwd ? homeFolder() : std::string();
    // Has to precede the name test: a command such as "raycast node" contains a tool name and is
    // still refused.
    if (isExcludedApp(command, cwd, path, home)) return false;
    if (isDevCommand(command)) return true;
    if (cwd) return isUserProjectDirectory(*cwd, home);
    return false;
}

} // namespace tarnwick
