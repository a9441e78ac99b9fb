// The desktop entry and AppStream metainfo as the desktops' own validators read them, named
// after the app id that the program gives its windows and the portal.
#include "base/AppId.hpp"
#include "base/ProgramRunner.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestProcess.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick::testing {
namespace {

// The directory macro must expand to a string literal, since it is joined to the next literal at
// compile time.
const std::string kPackaging = TARNWICK_SOURCE_DIR "/packaging/";

TEST(Packaging, TheDesktopEntryAndMetainfoPassTheirValidatorsUnderTheAppId) {
    const std::string id = appId;
    EXPECT_NE(id.find('.'), std::string::npos) << "a reverse-DNS id has a dot";
    // The desktop entry is checked twice, once in the source tree and once as it stands in the
    // build directory, so the build has to have put it there first.
    const struct {
        const char* tool;
        std::vector<std::string> arguments;
    } checks[] = {
        {"desktop-file-validate", {kPackaging + id + ".desktop"}},
        {"desktop-file-validate", {TARNWICK_BINARY_DIR "/share/applications/" + id + ".desktop"}},
        {"appstreamcli", {"validate", "--no-net", kPackaging + id + ".metainfo.xml"}},
    };
    for (const auto& check : checks) {
        const auto tool = program::findOnPath(check.tool);
        // A skip leaves the whole test, so one missing tool also drops the later validators and
        // the id checks below.
        if (!tool) GTEST_SKIP() << "needs " << check.tool;
        std::vector<std::string> argv{*tool};
        argv.insert(argv.end(), check.arguments.begin(), check.arguments.end());
        const auto result = runToEnd(argv, {.errors = Errors::toOutput});
        EXPECT_EQ(result.exitCode(), 0) << check.tool << ":\n" << result.out;
    }
    // An unreadable file becomes empty text, which makes both searches fail instead of ending the
    // test early.
    const auto metainfo = readFile(kPackaging + id + ".metainfo.xml").value_or("");
    EXPECT_NE(metainfo.find("<id>" + id + "</id>"), std::string::npos);
    EXPECT_NE(metainfo.find(">" + id + ".desktop</launchable>"), std::string::npos);
}

} // namespace
} // namespace tarnwick::testing
