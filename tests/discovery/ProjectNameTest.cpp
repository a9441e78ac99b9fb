/*
 * Checks how a project name is found for a directory or a process. Tables of marker-file contents
 * go through projectName, awkward kinds of package.json go through readJSONName as well, and pairs
 * of working directory and command go through resolveDisplayName. The first two tests build a
 * fresh temporary directory for each row, so no marker leaks into the next row; the third shares
 * one directory tree among its rows. An expected nullopt means that no marker gave a name.
 */
#include "discovery/ProjectName.hpp"

#include "tests/support/TempDir.hpp"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

using namespace tarnwick;
using tarnwick::testing::TempDir;

namespace {

// The files map is written in key order, which is not the order of lookup: "Cargo.toml" sorts
// before "package.json" and so is created first, yet the JSON name is expected to win.
struct MarkerCase {
    const char* what;
    std::map<std::string, std::string> files;
    std::optional<std::string> expected;
};

TEST(ProjectName, ReadsMarkerFilesInOrder) {
    // A path-like name is cut to its last non-empty component, so "a//b/" gives "b", while "//"
    // has no such component and stays whole. A file that yields no name passes the turn to the
    // next marker, but in TOML a bad line only passes it to the next line. The raw literals hand
    // their backslashes to the reader, which must decode them itself; the expected strings are
    // decoded by the compiler. "\xff" can never occur in UTF-8, and "a\xc3" ends in the middle of
    // a two-byte sequence.
    const std::vector<MarkerCase> cases = {
        {"JSON before Cargo.toml, scoped name",
         {{"package.json", R"({"name": "@acme/app"})"}, {"Cargo.toml", "name = \"core\""}},
         "app"},
        {"empty JSON name passes to composer.json",
         {{"package.json", R"({"name": ""})"}, {"composer.json", R"({"name": "acme/shop"})"}},
         "shop"},
        {"numeric JSON name passes to composer.json",
         {{"package.json", R"({"name": 5})"}, {"composer.json", R"({"name": "acme/shop"})"}},
         "shop"},
        {"duplicate name: the last wins", {{"package.json", R"({"name": "a", "name": "b"})"}}, "b"},
        {"duplicate name ending in a number gives nothing",
         {{"package.json", R"({"name": "a", "name": 1})"}},
         std::nullopt},
        {"nested names do not count",
         {{"package.json", R"({"config": {"name": "inner"}, "list": [{"name": "x"}]})"}},
         std::nullopt},
        {"top-level name after nested ones",
         {{"package.json", R"({"list": [{"name": "x"}], "name": "top", "z": {"name": "y"}})"}},
         "top"},
        {"object name passes the turn",
         {{"package.json", R"({"name": {"first": "x"}})"}, {"go.mod", "module m"}},
         "m"},
        {"top-level array", {{"package.json", R"(["name", "x"])"}}, std::nullopt},
        {"JSON that does not parse", {{"package.json", R"({"name": "a")"}}, std::nullopt},
        {"JSON with trailing text", {{"package.json", R"({"name": "a"} x)"}}, std::nullopt},
        {"name of slashes only", {{"package.json", R"({"name": "//"})"}}, "//"},
        {"trailing slash in the name", {{"package.json", R"({"name": "a//b/"})"}}, "b"},
        {"pyproject name under a tool table",
         {{"pyproject.toml", "[build-system]\nrequires = []\n\n[tool.poetry]\n  name = \"svc\"\n"}},
         "svc"},
        {"Cargo name in apostrophes", {{"Cargo.toml", "[package]\nname = 'core'\n"}}, "core"},
        {"a key beginning with name qualifies",
         {{"Cargo.toml", "names = \"many\"\nname = \"x\""}},
         "many"},
        {"name lines without = or with an empty value are passed over",
         {{"pyproject.toml", "name\nname = \"\"\n\tname='late' \n"}},
         "late"},
        {"CRLF line ends", {{"Cargo.toml", "[package]\r\nname = \"crlf\"\r\n"}}, "crlf"},
        {"a comment after the name", {{"Cargo.toml", "name = \"x\" # the crate\n"}}, "x"},
        {"an escaped quote", {{"pyproject.toml", R"(name = "a\"b")"}}, "a\"b"},
        {"basic-string escapes",
         {{"Cargo.toml", R"(name = "t\tu\u00e9\U0001F600\\")"}},
         "t\tu\u00e9\U0001F600\\"},
        {"a literal string keeps # and backslashes",
         {{"Cargo.toml", R"(name = 'a#b\n' # c)"}},
         "a#b\\n"},
        {"an invalid escape gives no name from its line",
         {{"pyproject.toml", "name = \"a\\qb\"\nname = \"next\""}},
         "next"},
        {"an unterminated string gives no name from its line",
         {{"pyproject.toml", "name = \"open\nname = 'next'"}},
         "next"},
        {"text after the string gives no name", {{"Cargo.toml", "name = \"a\" b\n"}}, std::nullopt},
        {"a multi-line string gives no name",
         {{"Cargo.toml", "name = \"\"\"long\"\"\"\n"}, {"go.mod", "module m"}},
         "m"},
        {"a value that is no string gives no name", {{"Cargo.toml", "name = svc\n"}}, std::nullopt},
        {"TOML that is not UTF-8 passes the turn",
         {{"pyproject.toml", "name = \"\xff\"\n"}, {"Cargo.toml", "name = \"ok\""}},
         "ok"},
        {"go module path", {{"go.mod", "module acme/api\n\ngo 1.21\n"}}, "api"},
        {"go module with white space", {{"go.mod", "\n  module   example.com/x/y  \n"}}, "y"},
        {"go.mod without a module line", {{"go.mod", "go 1.21\nmodule\n"}}, std::nullopt},
        {"go.mod not UTF-8", {{"go.mod", "module a\xc3"}}, std::nullopt},
        {"JSON not UTF-8 passes the turn",
         {{"package.json", "{\"name\": \"\xff\"}"}, {"go.mod", "module fine"}},
         "fine"},
        {"no markers", {{"README", "name = \"x\""}}, std::nullopt},
    };
    for (const auto& c : cases) {
        TempDir dir;
        for (const auto& [name, content] : c.files)
            dir.write(name, content);
        // Both spellings of the directory must agree, since a trailing slash must not change which
        // markers are found.
        EXPECT_EQ(projectName(dir.str()), c.expected) << c.what;
        EXPECT_EQ(projectName(dir.str() + "/"), c.expected) << c.what;
    }
}

// Every odd package.json must end in an answer, not in a hang, a crash or a thrown exception.
// Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero never reaches an
// end, so a plain open and read to the end would never return on those rows.
TEST(ProjectName, HostileMarkerFilesFallBack) {
    struct Case {
        const char* what;
        // Receives the full path of package.json and creates whatever the row wants to stand
        // there.
        std::function<void(const std::filesystem::path&)> make;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"64 MiB file",
         [](const auto& p) {
             // resize_file needs an existing file, so an empty one is created first. It then grows
             // to 64 * 2^20 = 67,108,864 bytes without the test writing them out.
             std::ofstream(p, std::ios::binary).close();
             std::filesystem::resize_file(p, 64u << 20);
         },
         "fallback"},
        {"a million opening brackets",
         [](const auto& p) { std::ofstream(p) << std::string(1'000'000, '['); }, "fallback"},
        {"deep nesting before the name",
         [](const auto& p) {
             // The 400,000 brackets are balanced, so this is valid JSON and the name after them
             // must still be found. A reader that recursed once per level could run out of stack
             // here, whereas the million unclosed brackets above only have to be rejected.
             std::ofstream(p) << R"({"x": )" << std::string(400'000, '[')
                              << std::string(400'000, ']') << R"(, "name": "deep"})";
         },
         "deep"},
        {"a directory", [](const auto& p) { std::filesystem::create_directory(p); }, "fallback"},
        {"a FIFO without a writer", [](const auto& p) { mkfifo(p.c_str(), 0600); }, "fallback"},
        {"a symlink loop", [](const auto& p) { std::filesystem::create_symlink(p, p); },
         "fallback"},
        {"a symlink to an endless device",
         [](const auto& p) { std::filesystem::create_symlink("/dev/zero", p); }, "fallback"},
        {"a symlink to a regular file",
         [](const auto& p) {
             std::ofstream(p.parent_path() / "real.json") << R"({"name": "linked"})";
             // The link target is relative, so it resolves against the directory that holds the
             // link, which is where real.json was just written.
             std::filesystem::create_symlink("real.json", p);
         },
         "linked"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        c.make(dir.path() / "package.json");
        // This second marker proves that the lookup went on: "fallback" can only come from here,
        // so seeing it means package.json gave nothing.
        dir.write("composer.json", R"({"name": "fallback"})");
        EXPECT_EQ(projectName(dir.str()), c.expected) << c.what;
        // readJSONName sees a single file and knows no fallback, so a row expecting "fallback"
        // expects nullopt here. "deep" and "linked" come from package.json itself and are compared
        // unchanged.
        EXPECT_EQ(readJSONName((dir.path() / "package.json").string()),
                  c.expected == "fallback" ? std::nullopt : c.expected)
            << c.what;
    }
}

// A marker name comes first, then the last component of the directory, then the command. The
// command is cut before its first parenthesis and trimmed, so "  srv\t(a) (b)" gives "srv". If
// nothing but white space precedes the parenthesis, the command is returned untouched, leading
// blanks included.
TEST(ProjectName, ResolvesDisplayName) {
    TempDir dir;
    dir.write("proj/package.json", R"({"name": "@scope/web"})");
    // Left without markers, so its own name is used; the space in it must survive. The "missing"
    // directory in the table is never created and still gives its last component.
    std::filesystem::create_directories(dir.path() / "plain dir");
    struct Case {
        // An absent directory, an empty one and a root such as "/" or "//" have no last component
        // to offer, so all of them fall through to the command.
        std::optional<std::string> cwd;
        std::string command;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "next-server (v14.1.0)", "next-server"},
        {std::nullopt, "node", "node"},
        {dir.str() + "/proj", "node", "web"},
        {dir.str() + "/plain dir", "node", "plain dir"},
        {dir.str() + "/plain dir/", "node", "plain dir"},
        {dir.str() + "/plain dir//", "node", "plain dir"},
        {dir.str() + "/missing", "node", "missing"},
        {"/", "ruby (puma)", "ruby"},
        {"//", "ruby", "ruby"},
        {"", "ruby", "ruby"},
        {std::nullopt, "(role) x", "(role) x"},
        {std::nullopt, " \t(role)", " \t(role)"},
        {std::nullopt, "  srv\t(a) (b)", "srv"},
        {std::nullopt, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveDisplayName(c.cwd, c.command), c.expected)
            << c.cwd.value_or("<none>") << " | " << c.command;
}

} // namespace
