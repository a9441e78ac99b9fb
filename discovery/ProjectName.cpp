/*
 * Finds a name to show for a process from its working directory and command. resolveDisplayName()
 * first asks projectName(), which tries the marker files in a fixed order through one reader for
 * each format. A reader answers nothing when its file cannot be read or holds no usable name, and
 * the search then moves on to the next marker. After the markers come the directory's last piece
 * and finally the command. No state is kept between calls, so each call reads the files again.
 */
#include "discovery/ProjectName.hpp"

#include "base/FileReader.hpp"
#include "base/UnicodeText.hpp"
#include "discovery/TomlString.hpp"

#include <array>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwick {

namespace {

// Real marker files are a few KiB; anything larger is not one.
constexpr size_t kMaxMarkerBytes = 1 << 20;

// Pieces of `text` between "/", empty ones dropped; the last one, or `text` when none.
std::string lastPathPiece(std::string_view text) {
    std::string_view last;
    size_t start = 0;
    // "@shop/web" and "shop/web/" both give "web", while "//" has no piece and comes back whole.
    // With no slash left, `end` is the text's size, so `start` passes it and the loop ends.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('/', start), text.size());
        if (end > start) last = text.substr(start, end - start);
        start = end + 1;
    }
    return std::string(last.empty() ? text : last);
}

bool isSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}

// Spaces and tabs off both ends; a carriage return at the end too, so that files saved with
// CRLF line ends read like the others.
std::string_view trimLine(std::string_view line) {
    while (!line.empty() && (isSpaceOrTab(line.back()) || line.back() == '\r'))
        line.remove_suffix(1);
    while (!line.empty() && isSpaceOrTab(line.front()))
        line.remove_prefix(1);
    return line;
}

// Calls f with each non-empty line, without its newline, until f returns true. A last line that
// lacks a newline is still passed.
template <typename F> void forEachLine(std::string_view text, F&& f) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (!line.empty() && f(line)) return;
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + 1);
    }
}

// The line readers cut their text at ASCII characters only, so checking the whole content once
// keeps every piece they cut out valid UTF-8.
std::optional<std::string> readUtf8File(const std::string& file) {
    auto content = readFile(file, kMaxMarkerBytes);
    if (!content || !text::isValidUtf8(*content)) return std::nullopt;
    return content;
}

// Keeps the string value of the top-level object's "name" member without building a
// document: depth is a counter, so deep nesting costs neither stack nor a tree.
class NameCapture final : public nlohmann::json_sax<nlohmann::json> {
public:
    std::optional<std::string> name;
    bool topLevelIsObject = false;

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t) override { return scalar(); }
    bool number_unsigned(number_unsigned_t) override { return scalar(); }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool binary(binary_t&) override { return scalar(); }
    bool string(string_t& s) override {
        if (nameIsNext_) name = s;
        nameIsNext_ = false;
        return true;
    }
    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override {
        // Only keys directly inside the outermost object count: in
        // {"author":{"name":"x"},"name":"web"} the inner key is met at depth 2 and ignored, so
        // "web" is kept.
        nameIsNext_ = depth_ == 1 && k == "name";
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        // Returning false makes sax_parse fail, so a name captured before the syntax error is not
        // used.
        return false;
    }

private:
    // A later "name" member that is not a string replaces the kept one, as in a document
    // where the last duplicate wins.
    bool scalar() {
        if (nameIsNext_) name.reset();
        nameIsNext_ = false;
        return true;
    }
    bool open(bool object) {
        if (depth_ == 0) topLevelIsObject = object;
        // An object or array is not a string value, so it clears a kept name too. The flag must be
        // dropped before the contents are visited, or "name":["x"] would yield "x".
        scalar();
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        return true;
    }

    // Number of objects and arrays now open; 0 until the top-level value starts.
    size_t depth_ = 0;
    bool nameIsNext_ = false; // the next value is the top-level object's "name"
};

} // namespace

std::optional<std::string> readJSONName(const std::string& file) {
    const auto content = readFile(file, kMaxMarkerBytes);
    if (!content) return std::nullopt;
    NameCapture capture;
    // The content goes in without a separate UTF-8 check because the JSON parser itself rejects
    // invalid sequences.
    if (!nlohmann::json::sax_parse(*content, &capture) || !capture.topLevelIsObject)
        return std::nullopt;
    if (!capture.name || capture.name->empty()) return std::nullopt;
    return lastPathPiece(*capture.name);
}

std::optional<std::string> readTOMLName(const std::string& file) {
    const auto content = readUtf8File(file);
    if (!content) return std::nullopt;
    std::optional<std::string> name;
    forEachLine(*content, [&](std::string_view line) {
        line = trimLine(line);
        if (!line.starts_with("name")) return false;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) return false;
        auto value = parseTomlString(line.substr(equals + 1));
        // Returning false moves on to the next line, so a value that is empty or does not parse as
        // a string does not end the search.
        if (!value || value->empty()) return false;
        name = std::move(value);
        return true;
    });
    return name;
}

std::optional<std::string> readGoModuleName(const std::string& file) {
    const auto content = readUtf8File(file);
    if (!content) return std::nullopt;
    std::optional<std::string> name;
    forEachLine(*content, [&](std::string_view line) {
        line = trimLine(line);
        if (!line.starts_with("module ")) return false;
        // "module shop/api" gives "api". The line is already trimmed, so a bare "module" fails the
        // prefix test above and there is always text after the seven characters dropped here.
        name = lastPathPiece(trimLine(line.substr(7)));
        return true;
    });
    return name;
}

std::optional<std::string> projectName(const std::string& directory) {
    using Reader = std::optional<std::string> (*)(const std::string&);
    static constexpr std::array<std::pair<const char*, Reader>, 5> kMarkers{{
        {"package.json", readJSONName},
        {"composer.json", readJSONName},
        {"pyproject.toml", readTOMLName},
        {"Cargo.toml", readTOMLName},
        {"go.mod", readGoModuleName},
    }};
    const std::string prefix = directory.ends_with('/') ? directory : directory + "/";
    // The order of the table decides when a folder has several markers: package.json wins over
    // Cargo.toml, unless it yields no name.
    for (const auto& [file, reader] : kMarkers)
        if (auto name = reader(prefix + file)) return name;
    return std::nullopt;
}

// "worker (gpu)" becomes "worker". A command that starts with the parenthesis, such as "(gpu)",
// would leave nothing and is returned whole. Trimming works on code points so that white space
// outside ASCII is removed as well.
std::string fallbackName(const std::string& command) {
    const size_t paren = command.find('(');
    if (paren == std::string::npos) return command;
    std::u32string before = text::toCodePoints(std::string_view(command).substr(0, paren));
    while (!before.empty() && text::isWhiteSpace(before.back()))
        before.pop_back();
    size_t start = 0;
    while (start < before.size() && text::isWhiteSpace(before[start]))
        ++start;
    const std::string trimmed = text::fromCodePoints(std::u32string_view(before).substr(start));
    return trimmed.empty() ? command : trimmed;
}

std::string resolveDisplayName(const std::optional<std::string>& cwd, const std::string& command) {
    if (!cwd) return fallbackName(command);
    if (auto name = projectName(*cwd)) return *name;
    std::string_view path = *cwd;
    // Trailing slashes would leave an empty last piece: "/srv/shop/" is cut to "/srv/shop" and
    // gives "shop". One character always stays, so the root remains "/" and falls through to the
    // command's name.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    const std::string_view last =
        slash == std::string_view::npos || path == "/" ? path : path.substr(slash + 1);
    if (!last.empty() && last != "/") return std::string(last);
    return fallbackName(command);
}

} // namespace tarnwick
