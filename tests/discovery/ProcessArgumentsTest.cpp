#include "discovery/linux/LinuxProcessInfo.hpp"

#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using Arguments = std::vector<std::string>;

TEST(ProcessArguments, SplitsTheCommandLineAsTheProcessShowsIt) {
    struct Case {
        std::string cmdline;
        std::optional<Arguments> expected;
    };
    using namespace std::string_literals;
    const std::vector<Case> cases = {
        {"node\0server.js\0"s, Arguments{"node", "server.js"}},
        // A title the process wrote over its arguments, without their terminating NUL.
        {"npm run dev"s, Arguments{"npm run dev"}},
        {"sh\0\0-c\0"s, Arguments{"sh", "", "-c"}},
        {"\xff\0"s, Arguments{"\uFFFD"}},
        {""s, std::nullopt}, // a kernel thread
        // Longer than the one read that nearly every command line fits in.
        {"node\0"s + std::string(4096, 'a') + "\0"s, Arguments{"node", std::string(4096, 'a')}},
        {std::string(4096, 'b'), Arguments{std::string(4096, 'b')}},
    };
    testing::TempDir root;
    for (size_t i = 0; i < cases.size(); ++i)
        root.write(std::to_string(100 + i) + "/cmdline", cases[i].cmdline);
    const LinuxProcessInfo info(root.str());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(info.arguments(static_cast<int32_t>(100 + i)), cases[i].expected) << i;
    EXPECT_EQ(info.arguments(99), std::nullopt) << "a process that is gone";
}

} // namespace
} // namespace tarnwick
