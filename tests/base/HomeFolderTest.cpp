#include "base/HomeFolder.hpp"

#include <cstdlib>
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
    const std::string passwdHome = entry->pw_dir;
    const char* saved = std::getenv("HOME");
    const std::optional<std::string> original = saved ? std::optional(saved) : std::nullopt;

    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {"/home/dev", "/home/dev"},    {"/home/dev/", "/home/dev"},
        {"/home/dev///", "/home/dev"}, {"/", "/"},
        {"relative/home", passwdHome}, {"", passwdHome},
        {std::nullopt, passwdHome},
    };
    for (const auto& [home, expected] : cases) {
        if (home)
            setenv("HOME", home->c_str(), 1);
        else
            unsetenv("HOME");
        EXPECT_EQ(homeFolder(), expected) << home.value_or("<unset>");
    }
    if (original)
        setenv("HOME", original->c_str(), 1);
    else
        unsetenv("HOME");
}

} // namespace
