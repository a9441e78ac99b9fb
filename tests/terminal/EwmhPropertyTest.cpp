/*
 * Checks how raw X window properties become numbers, text and finally a window record. Both tests
 * feed in byte strings made here, so no X server is needed. The first covers decoding by item
 * size, the second the rules that combine a pid, two titles and the stacking order into one
 * ClientWindow.
 */
#include "terminal/linux/EwmhProperty.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace tarnwick {
namespace {

using ewmh::Property;

// The bytes of `values` in this machine's order, as the server hands them to a client.
std::string words(std::initializer_list<uint32_t> values) {
    // Four bytes for each value: 4242 is 0x1092, which a little-endian machine stores as 92 10 00
    // 00.
    std::string bytes(values.size() * sizeof(uint32_t), '\0');
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

TEST(EwmhProperty, DecodesCardinalsAndText) {
    const std::string list = words({0x1a00003, 0x2e00007, 0x400001});
    struct Case {
        const char* what;
        uint8_t format;
        std::string bytes;
        std::vector<uint32_t> cardinals;
        std::string text;
    };
    // The format is the item size in bits: 32 gives numbers, 8 gives text, and anything else gives
    // neither. Three items take 12 bytes, so with two more bytes 14 / 4 still yields three. The
    // title with a NUL states its length, because a plain literal would end at that NUL.
    const std::vector<Case> cases = {
        {"a client list", 32, list, {0x1a00003, 0x2e00007, 0x400001}, ""},
        {"a part item at the end is dropped",
         32,
         list + "\x01\x02",
         {0x1a00003, 0x2e00007, 0x400001},
         ""},
        {"less than one item", 32, "\x05\x00\x00", {}, ""},
        {"no property", 0, "", {}, ""},
        {"16-bit items are neither", 16, list, {}, ""},
        {"a UTF-8 title", 8, "vim \xe2\x80\x94 ~/src/shop", {}, "vim \xe2\x80\x94 ~/src/shop"},
        {"a title keeps its NULs and invalid bytes",
         8,
         std::string("a\0b\xff", 4),
         {},
         std::string("a\0b\xff", 4)},
        {"an odd-sized title", 8, "abc", {}, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Read from an odd address too: a reply's bytes need not be aligned.
        const std::string shifted = "x" + c.bytes;
        for (const std::string_view bytes :
             {std::string_view(c.bytes), std::string_view(shifted).substr(1)}) {
            const Property property{c.format, bytes};
            EXPECT_EQ(ewmh::cardinals(property), c.cardinals);
            // The single value is the first item of the list, or nothing when the list is empty.
            EXPECT_EQ(ewmh::cardinal(property),
                      c.cardinals.empty() ? std::nullopt : std::optional(c.cardinals.front()));
            EXPECT_EQ(ewmh::text(property), c.text);
        }
    }
}

TEST(EwmhProperty, BuildsClientWindow) {
    const std::string pid = words({4242});
    // Window 7 is listed twice, at 0 and 2, and its rank must be the later place, 2. Window 9 has
    // rank 1, window 3 has rank 3, and window 5 is missing, which gives -1.
    const std::vector<uint32_t> stacking = {7, 9, 7, 3};
    struct Case {
        const char* what;
        uint32_t id;
        // In the order pid, _NET_WM_NAME, WM_NAME; an empty pair of braces is a property the
        // window lacks.
        ewmh::WindowProperties properties;
        std::optional<int32_t> pid;
        std::string title;
        int stackingRank;
    };
    // The edges of the accepted range, 1 to 0x7fffffff. 0x80000000 is one past the largest signed
    // 32-bit value and would turn negative if it were simply converted.
    const std::string zeroPid = words({0}), hugePid = words({0x80000000u}),
                      largestPid = words({0x7fffffffu});
    const std::vector<Case> cases = {
        {"pid, UTF-8 title and the last place in the stacking order",
         7,
         {{32, pid}, {8, "shop"}, {8, "legacy"}},
         4242,
         "shop",
         2},
        {"WM_NAME stands in for an empty _NET_WM_NAME",
         9,
         {{32, pid}, {8, ""}, {8, "xterm"}},
         4242,
         "xterm",
         1},
        {"a window left out of the stacking order has no rank",
         5,
         {{32, pid}, {}, {}},
         4242,
         "",
         -1},
        {"pid 0 names no process", 3, {{32, zeroPid}, {}, {8, "t"}}, std::nullopt, "t", 3},
        {"a pid past pid_t names no process", 3, {{32, hugePid}, {}, {}}, std::nullopt, "", 3},
        {"the largest pid", 3, {{32, largestPid}, {}, {}}, 0x7fffffff, "", 3},
        {"a pid of the wrong format, a title of the wrong format",
         3,
         {{8, pid}, {32, pid}, {16, "ab"}},
         std::nullopt,
         "",
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ClientWindow window = ewmh::clientWindow(c.id, c.properties, stacking);
        EXPECT_EQ(window.id, c.id);
        EXPECT_EQ(window.pid, c.pid);
        EXPECT_EQ(window.title, c.title);
        EXPECT_EQ(window.stackingRank, c.stackingRank);
    }
}

} // namespace
} // namespace tarnwick
