/*
 * Checks paneTail, which turns captured terminal output into plain text and keeps its last lines.
 * Each case gives raw text with a line count and the exact result.
 */
#include "state/PaneText.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(PaneText, KeepsTheLastLinesAsPlainText) {
    struct Case {
        std::string label;
        std::string captured;
        size_t count;
        std::string tail;
    };
    // Blank lines at the end are dropped before counting, so 2 lines of the first case are "three"
    // and "four". A BEL that ends a window title goes with it, while a lone one becomes U+FFFD. An
    // unfinished sequence must not read past the end.
    const std::vector<Case> cases = {
        {"the last lines that hold anything", "one\ntwo\n\nthree\nfour\n\n\n", 2, "three\nfour"},
        {"fewer lines than asked", "only\n", 5, "only"},
        {"nothing", "\n\n   \n", 3, ""},
        {"colours and cursor moves go", "\x1b[1;31mError:\x1b[0m port \x1b[2Kin use\x1b[?25h", 1,
         "Error: port in use"},
        {"a window title (OSC, ended by BEL or ST) goes",
         "\x1b]0;vite\aready\n\x1b]8;;http://x\x1b\\link\x1b]8;;\x1b\\", 2, "ready\nlink"},
        {"a carriage return keeps what overwrote the line", "50%\r100% done", 1, "100% done"},
        {"tabs become spaces, trailing blanks go", "a\tb   \t", 1, "a b"},
        {"other controls and bidirectional overrides are replaced", "x\x07y\u202Ez", 1,
         "x\uFFFDy\uFFFDz"},
        {"a sequence cut at the end of the text", "done\x1b[", 1, "done"},
        {"character set selection", "\x1b(Bplain", 1, "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paneTail(c.captured, c.count), c.tail) << c.label;
}

} // namespace
} // namespace tarnwick
