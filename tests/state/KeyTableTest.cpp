/*
 * Checks the table that ties three numberings of a key together: the program's own key codes,
 * evdev codes and Qt keys, with X11 keycodes derived from evdev. A list of known keys is looked up
 * in both directions, then the table itself is walked for its size and for duplicates. The last
 * tests cover Qt keys that are mere aliases of a table entry, and codes that must find nothing.
 */
#include "state/KeyTable.hpp"

#include <gtest/gtest.h>

#include <set>

namespace tarnwick {
namespace {

// One expected entry: the three numbers that must lead to one another.
struct Row {
    uint32_t keyCode;
    uint32_t evdev;
    Qt::Key qtKey;
};

// The codes every other part relies on: the shortcut's P, navigation's keys, the named keys
// and the function keys in the shortcut text's numbering.
const std::vector<Row> kKnown{
    {0, 30, Qt::Key_A},
    {35, 25, Qt::Key_P},
    {31, 24, Qt::Key_O},
    {17, 20, Qt::Key_T},
    {40, 37, Qt::Key_K},
    {29, 11, Qt::Key_0},
    {18, 2, Qt::Key_1},
    {36, 28, Qt::Key_Return},
    {48, 15, Qt::Key_Tab},
    {49, 57, Qt::Key_Space},
    {51, 14, Qt::Key_Backspace},
    {53, 1, Qt::Key_Escape},
    {117, 111, Qt::Key_Delete},
    {115, 102, Qt::Key_Home},
    {119, 107, Qt::Key_End},
    {116, 104, Qt::Key_PageUp},
    {121, 109, Qt::Key_PageDown},
    {123, 105, Qt::Key_Left},
    {124, 106, Qt::Key_Right},
    {125, 108, Qt::Key_Down},
    {126, 103, Qt::Key_Up},
    {122, 59, Qt::Key_F1},
    {120, 60, Qt::Key_F2},
    {99, 61, Qt::Key_F3},
    {118, 62, Qt::Key_F4},
    {96, 63, Qt::Key_F5},
    {97, 64, Qt::Key_F6},
    {98, 65, Qt::Key_F7},
    {100, 66, Qt::Key_F8},
    {101, 67, Qt::Key_F9},
    {109, 68, Qt::Key_F10},
    {103, 87, Qt::Key_F11},
    {111, 88, Qt::Key_F12},
    {27, 12, Qt::Key_Minus},
    {24, 13, Qt::Key_Equal},
    {33, 26, Qt::Key_BracketLeft},
    {30, 27, Qt::Key_BracketRight},
    {41, 39, Qt::Key_Semicolon},
    {39, 40, Qt::Key_Apostrophe},
    {50, 41, Qt::Key_QuoteLeft},
    {42, 43, Qt::Key_Backslash},
    {43, 51, Qt::Key_Comma},
    {47, 52, Qt::Key_Period},
    {44, 53, Qt::Key_Slash},
};

// The reverse lookups matter as much as the forward ones: a slip in a single column would make a
// shortcut be stored as one key and act on another.
TEST(KeyTable, KnownKeysMapToTheirEvdevAndQtKeysBothWays) {
    for (const auto& row : kKnown) {
        EXPECT_EQ(evdevForKeyCode(row.keyCode), row.evdev) << row.keyCode;
        EXPECT_EQ(keyCodeForEvdev(row.evdev), row.keyCode) << row.evdev;
        // X11 keycodes lie 8 above evdev codes: P has evdev 25 and so X11 keycode 33.
        EXPECT_EQ(x11KeycodeForKeyCode(row.keyCode), row.evdev + 8) << row.keyCode;
        EXPECT_EQ(keyCodeForX11Keycode(row.evdev + 8), row.keyCode) << row.evdev;
        EXPECT_EQ(qtKeyForKeyCode(row.keyCode), row.qtKey) << row.keyCode;
        EXPECT_EQ(keyCodeForQtKey(row.qtKey), row.keyCode) << row.keyCode;
    }
}

TEST(KeyTable, HoldsEveryKeyOnceWithNoCodeTwice) {
    // 26 letters, 10 digits, 11 punctuation keys, Return, Tab, Space, Backspace, Escape,
    // F1 to F12, forward Delete, Home, End, the two page keys and the four arrows.
    EXPECT_EQ(keyTable().size(), 26u + 10 + 11 + 5 + 12 + 9);
    // insert answers false in .second when the value is already there. A code held twice would
    // make the lookup from that column ambiguous.
    std::set<uint32_t> codes, evdevs;
    std::set<int> qtKeys;
    for (const auto& entry : keyTable()) {
        EXPECT_TRUE(codes.insert(entry.keyCode).second) << entry.keyCode;
        EXPECT_TRUE(evdevs.insert(entry.evdevCode).second) << entry.evdevCode;
        EXPECT_TRUE(qtKeys.insert(entry.qtKey).second) << entry.keyCode;
    }
    // Qt numbers its letter keys like the ASCII capitals, so the character serves as the key. A
    // has key code 0, so the check is that a value is present, not that it is nonzero.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        EXPECT_TRUE(keyCodeForQtKey(letter)) << letter;
}

TEST(KeyTable, ShiftedSymbolsAndQtsOwnNamesFindTheirKey) {
    // Several Qt keys may lead to one key code: the exclamation mark finds 18, the key of the
    // digit 1, Enter finds Return's 36 and Backtab finds Tab's 48.
    const std::vector<std::pair<Qt::Key, uint32_t>> cases{
        {Qt::Key_Exclam, 18},     {Qt::Key_At, 19},    {Qt::Key_ParenRight, 29},
        {Qt::Key_Underscore, 27}, {Qt::Key_Plus, 24},  {Qt::Key_Question, 44},
        {Qt::Key_AsciiTilde, 50}, {Qt::Key_Enter, 36}, {Qt::Key_Backtab, 48},
    };
    for (const auto& [qtKey, keyCode] : cases)
        EXPECT_EQ(keyCodeForQtKey(qtKey), keyCode) << qtKey;
    // The aliases never stand in the way of the table's own keys.
    EXPECT_EQ(qtKeyForKeyCode(18), Qt::Key_1);
}

TEST(KeyTable, KeysOutsideTheTableHaveNoCode) {
    // No value must come back here; 0 could not stand for "not found", since it is the code of A.
    for (const uint32_t keyCode : {10u, 52u, 55u, 56u, 76u, 70000u})
        EXPECT_FALSE(evdevForKeyCode(keyCode)) << keyCode;
    for (const uint32_t evdev : {0u, 29u, 42u, 56u, 125u, 183u})
        EXPECT_FALSE(keyCodeForEvdev(evdev)) << evdev;
    // Below 8 the subtraction would wrap around in unsigned arithmetic, and 8 itself gives evdev
    // 0, which has no key.
    for (const uint32_t x11 : {0u, 7u, 8u})
        EXPECT_FALSE(keyCodeForX11Keycode(x11)) << x11;
    for (const int qtKey : {int(Qt::Key_F13), int(Qt::Key_Shift), int(Qt::Key_Meta), 0})
        EXPECT_FALSE(keyCodeForQtKey(qtKey)) << qtKey;
}

} // namespace
} // namespace tarnwick
