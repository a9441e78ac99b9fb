/*
 * Checks two helpers of the tray's socket with plain values, opening no socket: one packs keys
 * into request lines of limited length, the other derives a session's key from its display
 * settings.
 */
#include "base/TraySocket.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace tarnwick::traysocket {
namespace {

TEST(TraySocket, StoppingLinesStayWithinTheTraysLineLimitAndKeepEveryKeyInOrder) {
    std::vector<std::string> keys;
    // Only six letters take turns, so key 6 equals key 0: the comparison below also demands that
    // repeated keys are kept.
    for (int i = 0; i < 20; ++i)
        keys.push_back("container:docker/" + std::string(64, char('a' + i % 6)));
    for (int i = 0; i < 40; ++i)
        keys.push_back("pid:" + std::to_string(4194000 + i) + "@18446744073709551");
    keys.push_back("pid:" + std::string(maxRequestLine, '9')); // fits no line: left out

    std::vector<std::string> seen;
    for (const auto& line : stoppingLines(keys)) {
        EXPECT_LE(line.size(), maxRequestLine) << line;
        ASSERT_EQ(line.back(), '\n');
        std::istringstream words(line);
        std::string word;
        words >> word;
        EXPECT_EQ(word, "stopping");
        while (words >> word)
            seen.push_back(word);
    }
    keys.pop_back();
    EXPECT_EQ(seen, keys);
    EXPECT_TRUE(stoppingLines({}).empty());
}

TEST(TraySocket, TheSessionKeyIsOneForEverySpellingOfADisplay) {
    const struct {
        const char* display;
        const char* wayland;
        const char* key;
    } cases[] = {
        {":1", "", ":1"},
        {":1.0", "", ":1"},
        {"unix:1", "", ":1"},
        {"host:2.1", "", "host:2"},
        {":1", "wayland-0", "wayland-0"},
        {"", "/run/user/5/wayland-1", "wayland-1"},
        {"", "/elsewhere/wayland-1", "/elsewhere/wayland-1"},
    };
    // A Wayland name wins over the X display. It loses its folder only if that is the runtime
    // folder given here; an X display loses its screen number, ":1.0" giving ":1".
    for (const auto& c : cases)
        EXPECT_EQ(sessionKey(c.display, c.wayland, "/run/user/5"), c.key)
            << c.display << " " << c.wayland;
}

} // namespace
} // namespace tarnwick::traysocket
