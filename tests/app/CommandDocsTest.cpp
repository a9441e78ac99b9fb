// The help, the manual page and the shell completions say the same as the option tables.

#include "app/cli/options/CommandDocs.hpp"
#include "app/cli/options/CommandTable.hpp"
#include "tests/support/TestProcess.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace tarnwick::cli {
namespace {

using testing::Errors;
using testing::runToEnd;

// Holds the program's help output, its manual page and its bash, zsh and fish completions against
// the option and command tables. The first test reads the files from the build tree's share
// folder, compares the completions whole with what the generators return now, and then looks for
// each name from the tables in the notation of each format. The second hands the same files to man
// and to the three shells to be parsed. Both need the files and the program to be built before
// they run.
const std::string kShare = TARNWICK_BINARY_DIR "/share";

// A file that cannot be opened reads as an empty string, so it shows up as failed comparisons in
// the tests rather than as an error here.
std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The man page writes a hyphen as \-.
std::string inRoff(std::string_view text) {
    // For example, "--help" becomes "\-\-help"; a search of the manual for the plain name would
    // find nothing.
    std::string out;
    for (const char c : text)
        out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

TEST(CommandDocs, EveryOptionOfTheTablesIsInTheHelpTheManualAndEachCompletion) {
    const std::string man = fileText(kShare + "/man/man1/tarnwick.1");
    const std::string bash = fileText(kShare + "/bash-completion/completions/tarnwick");
    const std::string zsh = fileText(kShare + "/zsh/vendor-completions/_tarnwick");
    const std::string fish = fileText(kShare + "/fish/vendor_completions.d/tarnwick.fish");
    // The installed files are the ones written from the tables now.
    EXPECT_EQ(bash, bashCompletion());
    EXPECT_EQ(zsh, zshCompletion());
    EXPECT_EQ(fish, fishCompletion());
    // The built program is started as well, so its real output is held against the text that the
    // generator linked into this test returns.
    const auto programHelp = runToEnd({TARNWICK_BINARY_DIR "/app/tarnwick", "--help"});
    EXPECT_EQ(programHelp.out, programUsage());
    for (const auto& option : programOptions()) {
        const std::string name(option.name);
        // The space after the name keeps a longer option that begins with it from counting as a
        // match.
        EXPECT_NE(programHelp.out.find("  " + name + " "), std::string::npos) << name;
        EXPECT_NE(man.find(".TP\n\\fB" + inRoff(name) + "\\fR"), std::string::npos) << name;
        EXPECT_NE(zsh.find("'" + name + "["), std::string::npos) << name;
        // fish takes the long name without its dashes, so "--help" is looked for as "-l help ";
        // substr(2) needs names of at least two characters.
        EXPECT_NE(fish.find("__fish_use_subcommand -l " + name.substr(2) + " "), std::string::npos)
            << name;
        EXPECT_NE(bash.find(" " + name), std::string::npos) << name;
    }
    for (const auto& command : commandTable()) {
        const std::string name(command.name);
        const auto help = runToEnd({TARNWICK_BINARY_DIR "/app/tarnwick", name, "--help"});
        EXPECT_EQ(help.exitCode(), 0) << name;
        EXPECT_EQ(help.out, commandUsage(command));
        EXPECT_NE(programUsage().find("  " + name + " "), std::string::npos) << name;
        EXPECT_NE(man.find(".SS \"tarnwick " + name), std::string::npos) << name;
        EXPECT_NE(fish.find("-a " + name + " "), std::string::npos) << name;
        EXPECT_NE(zsh.find("'" + name + ":"), std::string::npos) << name;
        // The eight spaces, the closing parenthesis and the line break match the command's own
        // branch in a bash case statement, not a mere mention of its name.
        EXPECT_NE(bash.find("        " + name + ")\n"), std::string::npos) << name;
        // Only help.out belongs to this one command. The other searches run over whole files, so
        // they show that the option occurs somewhere, not that it stands under this command.
        for (const auto& option : command.options) {
            const std::string label = name + " " + std::string(option.name);
            EXPECT_NE(help.out.find("  " + std::string(option.name)), std::string::npos) << label;
            EXPECT_NE(man.find("\\fB" + inRoff(option.name) + "\\fR"), std::string::npos) << label;
            EXPECT_NE(zsh.find("'" + std::string(option.name) + "["), std::string::npos) << label;
            EXPECT_NE(fish.find("-l " + std::string(option.name.substr(2))), std::string::npos)
                << label;
            // In the bash script an option may follow a space or, as the first word of a quoted
            // list, the opening quote.
            EXPECT_TRUE(bash.find(" " + std::string(option.name)) != std::string::npos ||
                        bash.find("\"" + std::string(option.name)) != std::string::npos)
                << label;
        }
    }
}

TEST(CommandDocs, TheManualAndTheCompletionsReadWithoutComplaint) {
    // man as lintian runs it: groff's warnings land on standard error.
    const auto man = runToEnd({"/usr/bin/man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z",
                               kShare + "/man/man1/tarnwick.1"},
                              {.environment = {"MANWIDTH=80"}});
    EXPECT_EQ(man.exitCode(), 0);
    EXPECT_EQ(man.err, "");
    // Without this, a run that printed neither a page nor a warning would pass.
    EXPECT_FALSE(man.out.empty());
    struct Shell {
        const char* program;
        std::string file;
    };
    const Shell shells[] = {
        {"/bin/bash", kShare + "/bash-completion/completions/tarnwick"},
        {"/usr/bin/zsh", kShare + "/zsh/vendor-completions/_tarnwick"},
        {"/usr/bin/fish", kShare + "/fish/vendor_completions.d/tarnwick.fish"},
    };
    for (const auto& shell : shells) {
        // With -n the shells parse the file without running it. Standard error is joined to the
        // output, so one check covers both and the failure message can show the complaint.
        const auto checked =
            runToEnd({shell.program, "-n", shell.file}, {.errors = Errors::toOutput});
        EXPECT_EQ(checked.exitCode(), 0) << shell.program << ": " << checked.out;
        EXPECT_EQ(checked.out, "") << shell.program;
    }
}

} // namespace
} // namespace tarnwick::cli
