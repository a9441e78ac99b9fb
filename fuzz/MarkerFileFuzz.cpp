// The project marker files: package.json and composer.json (JSON), pyproject.toml and
// Cargo.toml (TOML), go.mod; each reader and the folder lookup, on one scratch project whose
// five markers all hold the input.
#include "base/UnicodeText.hpp"
#include "discovery/ProjectName.hpp"
#include "fuzz/FuzzInput.hpp"

#include <nlohmann/json.hpp>

using namespace tarnwick;

namespace {

const fuzz::InputTree& tree() {
    static const fuzz::InputTree tree({"shop"},
                                      {"shop/package.json", "shop/composer.json",
                                       "shop/pyproject.toml", "shop/Cargo.toml", "shop/go.mod"});
    return tree;
}

void checkName(const std::optional<std::string>& name) {
    if (name) fuzz::require(text::isValidUtf8(*name), "a project name is valid UTF-8");
}

// The last non-empty piece between slashes, or the whole text when it has none.
std::string_view lastPiece(std::string_view text) {
    const size_t end = text.find_last_not_of('/');
    if (end == std::string_view::npos) return text;
    const size_t slash = text.rfind('/', end);
    return text.substr(slash == std::string_view::npos ? 0 : slash + 1,
                       slash == std::string_view::npos ? end + 1 : end - slash);
}

// The streaming JSON reader checked against a whole document: the last piece of the
// top-level object's last "name" member, when that is a non-empty string.
void checkAgainstDocument(std::string_view input, const std::optional<std::string>& name) {
    const auto document = nlohmann::json::parse(input, nullptr, false);
    std::optional<std::string> member;
    if (!document.is_discarded() && document.is_object()) {
        if (const auto it = document.find("name"); it != document.end() && it->is_string())
            member = it->get<std::string>();
    }
    if (member && member->empty()) member.reset();
    fuzz::require(name.has_value() == member.has_value(), "a JSON name as the document has it");
    if (name) fuzz::require(*name == lastPiece(*member), "a JSON name is the member's last piece");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = fuzz::asText(data, size);
    tree().write(input);
    const auto jsonName = readJSONName(tree().path("shop/package.json"));
    checkName(jsonName);
    checkAgainstDocument(input, jsonName);
    checkName(readTOMLName(tree().path("shop/pyproject.toml")));
    checkName(readGoModuleName(tree().path("shop/go.mod")));
    checkName(projectName(tree().path("shop")));
    // A command is outside text too: the kernel's name of another user's program.
    fallbackName(std::string(input));
    return 0;
}
