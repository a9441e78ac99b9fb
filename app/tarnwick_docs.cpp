// Writes the manual page and the shell completions under the folder it is given, in the
// places the package installs them from.
#include "app/cli/options/CommandDocs.hpp"
#include "base/Version.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tarnwick_docs FOLDER\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::pair<const char*, std::string> files[] = {
        {"man/man1/tarnwick.1", tarnwick::cli::manPage(tarnwick::versionText())},
        {"bash-completion/completions/tarnwick", tarnwick::cli::bashCompletion()},
        {"zsh/vendor-completions/_tarnwick", tarnwick::cli::zshCompletion()},
        {"fish/vendor_completions.d/tarnwick.fish", tarnwick::cli::fishCompletion()},
    };
    for (const auto& [path, text] : files) {
        const auto file = root / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::cerr << "tarnwick_docs: cannot write " << file << "\n";
            return 1;
        }
    }
    return 0;
}
