/*
 * Sets HOME to absolute, relative, empty and unset values and checks that only an absolute one is
 * used, without its trailing slashes.
 */
#include "base/HomeFolder.hpp"

#include "tests/support/ScopedEnvironment.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <unistd.h>
#include <vector>

using namespace tarnwick;

namespace {

TEST(HomeFolder, UsesAbsoluteHomeElseThePasswdEntry) {
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    // Copied at once, because getpwuid returns static storage that a later passwd lookup may
    // overwrite.
    const std::string passwdHome = entry->pw_dir;
    tarnwick::testing::ScopedEnvironment environment;

    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {"/home/dev", "/home/dev"},    {"/home/dev/", "/home/dev"},
        {"/home/dev///", "/home/dev"}, {"/", "/"},
        {"relative/home", passwdHome}, {"", passwdHome},
        {std::nullopt, passwdHome},
    };
    for (const auto& [home, expected] : cases) {
        environment.set("HOME", home);
        EXPECT_EQ(homeFolder(), expected) << home.value_or("<unset>");
    }
}

} // namespace
