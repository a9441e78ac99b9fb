// What each program loads: the command line (`toggle` too) starts without the GUI libraries,
// which only the tray needs.
#include "tests/support/TestProcess.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

// The shared libraries the loader maps for `program`, as ldd names them.
std::vector<std::string> libraries(const std::string& program) {
    const auto result =
        testing::runToEnd({"/usr/bin/ldd", program}, {.output = testing::Output::pipe});
    EXPECT_EQ(result.exitCode(), 0) << result.err;
    std::vector<std::string> names;
    std::istringstream lines(result.out);
    // The first word of an ldd line is the library's name and the rest, its path and load address,
    // is skipped: "libc.so.6 => /lib/libc.so.6 (0x7f00)" gives "libc.so.6".
    for (std::string name; lines >> name;) {
        names.push_back(name);
        lines.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return names;
}

// Matches a prefix, so "libc.so" finds "libc.so.6". It is also tried after a slash, because ldd
// can name a library by its full path.
bool loads(const std::vector<std::string>& names, std::string_view prefix) {
    for (const auto& name : names)
        if (name.starts_with(prefix) || name.find("/" + std::string(prefix)) != std::string::npos)
            return true;
    return false;
}

// The names ending in a dot are kept narrow on purpose: "libGL." matches "libGL.so.1" but not
// "libGLX.so.0", and "libX11." does not match "libX11-xcb.so.1".
constexpr std::string_view kGuiLibraries[] = {
    "libQt6Gui", "libQt6Widgets", "libQt6Svg",     "libQt6DBus",  "libEGL",      "libGLX",
    "libOpenGL", "libGL.",        "libfontconfig", "libharfbuzz", "libfreetype", "libX11.",
};

TEST(ProgramLibraries, TheCommandLineLoadsNeitherQtNorAGuiLibrary) {
    const auto names = libraries(TARNWICK_BINARY_DIR "/app/tarnwick");
    // An empty list would pass the checks for absence below, so a library the program is sure to
    // need has to be found first.
    ASSERT_TRUE(loads(names, "libc.so")) << "ldd listed nothing";
    for (const auto library : kGuiLibraries)
        EXPECT_FALSE(loads(names, library)) << library;
    EXPECT_FALSE(loads(names, "libQt6Core"));
    EXPECT_FALSE(loads(names, "libicu"));
}

TEST(ProgramLibraries, TheTrayLoadsTheWidgets) {
    const auto names = libraries(TARNWICK_BINARY_DIR "/app/tarnwick-tray");
    EXPECT_TRUE(loads(names, "libQt6Widgets"));
    EXPECT_TRUE(loads(names, "libQt6Svg"));
}

} // namespace
} // namespace tarnwick
