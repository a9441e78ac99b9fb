// The project marker files: package.json and composer.json (JSON), pyproject.toml and
// Cargo.toml (TOML), go.mod; each reader and the folder lookup, on one scratch project whose
// five markers all hold the input.
#include "base/UnicodeText.hpp"
#include "discovery/ProjectName.hpp"
#include "fuzz/FuzzInput.hpp"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = fuzz::asText(data, size);
    tree().write(input);
    checkName(readJSONName(tree().path("shop/package.json")));
    checkName(readTOMLName(tree().path("shop/pyproject.toml")));
    checkName(readGoModuleName(tree().path("shop/go.mod")));
    checkName(projectName(tree().path("shop")));
    // A command is outside text too: the kernel's name of another user's program.
    fallbackName(std::string(input));
    return 0;
}
