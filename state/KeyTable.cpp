/*
 * Translates between Tarnwick's key codes, evdev codes, X11 keycodes and Qt keys. The lookups scan
 * one constant table, each comparing the column it is given and returning another. The X11 pair
 * only shifts by the offset of 8 around the evdev pair, and a Qt key missing from the table is
 * looked up in a second list of aliases. A key found nowhere gives an empty result.
 */
#include "state/KeyTable.hpp"

#include <algorithm>
#include <iterator>

namespace tarnwick {

namespace {

// Evdev codes from linux/input-event-codes.h (KEY_A is 30, KEY_ESC 1, KEY_UP 103).
constexpr KeyTableEntry kKeys[] = {
    {0, 30, Qt::Key_A},         {1, 31, Qt::Key_S},           {2, 32, Qt::Key_D},
    {3, 33, Qt::Key_F},         {4, 35, Qt::Key_H},           {5, 34, Qt::Key_G},
    {6, 44, Qt::Key_Z},         {7, 45, Qt::Key_X},           {8, 46, Qt::Key_C},
    {9, 47, Qt::Key_V},         {11, 48, Qt::Key_B},          {12, 16, Qt::Key_Q},
    {13, 17, Qt::Key_W},        {14, 18, Qt::Key_E},          {15, 19, Qt::Key_R},
    {16, 21, Qt::Key_Y},        {17, 20, Qt::Key_T},          {18, 2, Qt::Key_1},
    {19, 3, Qt::Key_2},         {20, 4, Qt::Key_3},           {21, 5, Qt::Key_4},
    {22, 7, Qt::Key_6},         {23, 6, Qt::Key_5},           {24, 13, Qt::Key_Equal},
    {25, 10, Qt::Key_9},        {26, 8, Qt::Key_7},           {27, 12, Qt::Key_Minus},
    {28, 9, Qt::Key_8},         {29, 11, Qt::Key_0},          {30, 27, Qt::Key_BracketRight},
    {31, 24, Qt::Key_O},        {32, 22, Qt::Key_U},          {33, 26, Qt::Key_BracketLeft},
    {34, 23, Qt::Key_I},        {35, 25, Qt::Key_P},          {36, 28, Qt::Key_Return},
    {37, 38, Qt::Key_L},        {38, 36, Qt::Key_J},          {39, 40, Qt::Key_Apostrophe},
    {40, 37, Qt::Key_K},        {41, 39, Qt::Key_Semicolon},  {42, 43, Qt::Key_Backslash},
    {43, 51, Qt::Key_Comma},    {44, 53, Qt::Key_Slash},      {45, 49, Qt::Key_N},
    {46, 50, Qt::Key_M},        {47, 52, Qt::Key_Period},     {48, 15, Qt::Key_Tab},
    {49, 57, Qt::Key_Space},    {50, 41, Qt::Key_QuoteLeft},  {51, 14, Qt::Key_Backspace},
    {53, 1, Qt::Key_Escape},    {96, 63, Qt::Key_F5},         {97, 64, Qt::Key_F6},
    {98, 65, Qt::Key_F7},       {99, 61, Qt::Key_F3},         {100, 66, Qt::Key_F8},
    {101, 67, Qt::Key_F9},      {103, 87, Qt::Key_F11},       {109, 68, Qt::Key_F10},
    {111, 88, Qt::Key_F12},     {115, 102, Qt::Key_Home},     {116, 104, Qt::Key_PageUp},
    {117, 111, Qt::Key_Delete}, {118, 62, Qt::Key_F4},        {119, 107, Qt::Key_End},
    {120, 60, Qt::Key_F2},      {121, 109, Qt::Key_PageDown}, {122, 59, Qt::Key_F1},
    {123, 105, Qt::Key_Left},   {124, 106, Qt::Key_Right},    {125, 108, Qt::Key_Down},
    {126, 103, Qt::Key_Up},
};

// An extra Qt key for a key code, used in one direction only: Qt::Key_Exclam gives 18, but 18
// gives back Qt::Key_1.
struct QtKeyAlias {
    int qtKey;
    uint32_t keyCode;
};

// What the same keys report with Shift held on a US layout, and keys Qt names apart.
constexpr QtKeyAlias kAliases[] = {
    {Qt::Key_Exclam, 18},     {Qt::Key_At, 19},          {Qt::Key_NumberSign, 20},
    {Qt::Key_Dollar, 21},     {Qt::Key_AsciiCircum, 22}, {Qt::Key_Percent, 23},
    {Qt::Key_Plus, 24},       {Qt::Key_ParenLeft, 25},   {Qt::Key_Ampersand, 26},
    {Qt::Key_Underscore, 27}, {Qt::Key_Asterisk, 28},    {Qt::Key_ParenRight, 29},
    {Qt::Key_BraceRight, 30}, {Qt::Key_BraceLeft, 33},   {Qt::Key_QuoteDbl, 39},
    {Qt::Key_Colon, 41},      {Qt::Key_Bar, 42},         {Qt::Key_Less, 43},
    {Qt::Key_Question, 44},   {Qt::Key_Greater, 47},     {Qt::Key_AsciiTilde, 50},
    {Qt::Key_Enter, 36},      {Qt::Key_Backtab, 48},
};

// Returns the first matching row, or null. No key code, evdev code or Qt key occurs twice in the
// table, so the first match is the only one; a new row must keep it so. The pointer stays valid,
// as the table is constant.
template <typename Match> const KeyTableEntry* find(Match match) {
    const auto it = std::find_if(std::begin(kKeys), std::end(kKeys), match);
    return it == std::end(kKeys) ? nullptr : &*it;
}

} // namespace

std::span<const KeyTableEntry> keyTable() {
    return kKeys;
}

// The two number spaces overlap and must not be mixed: evdev 30 is the A key, with key code 0,
// while key code 30 is the right bracket.
std::optional<uint32_t> keyCodeForEvdev(uint32_t evdevCode) {
    const auto* entry = find([&](const KeyTableEntry& e) { return e.evdevCode == evdevCode; });
    // Key code 0 is a real key, so callers must test whether the optional holds a value, not
    // whether the value is zero.
    return entry ? std::optional(entry->keyCode) : std::nullopt;
}

std::optional<uint32_t> evdevForKeyCode(uint32_t keyCode) {
    const auto* entry = find([&](const KeyTableEntry& e) { return e.keyCode == keyCode; });
    return entry ? std::optional(entry->evdevCode) : std::nullopt;
}

std::optional<uint32_t> keyCodeForX11Keycode(uint32_t x11Keycode) {
    // Without this test the unsigned subtraction would wrap: keycode 3 would become 4294967291.
    if (x11Keycode < x11KeycodeOffset) return std::nullopt;
    return keyCodeForEvdev(x11Keycode - x11KeycodeOffset);
}

// For P, key code 35 gives evdev 25, and adding 8 gives X keycode 33.
std::optional<uint32_t> x11KeycodeForKeyCode(uint32_t keyCode) {
    const auto evdev = evdevForKeyCode(keyCode);
    return evdev ? std::optional(*evdev + x11KeycodeOffset) : std::nullopt;
}

// Tries the table first and the aliases second. Qt::Key_Equal is found in the table as 24;
// Qt::Key_Plus is not there and reaches the same 24 through its alias.
std::optional<uint32_t> keyCodeForQtKey(int qtKey) {
    if (const auto* entry = find([&](const KeyTableEntry& e) { return e.qtKey == qtKey; }))
        return entry->keyCode;
    for (const auto& alias : kAliases)
        if (alias.qtKey == qtKey) return alias.keyCode;
    return std::nullopt;
}

// Reads the table alone, so 36 gives Qt::Key_Return and never the keypad's Qt::Key_Enter.
std::optional<Qt::Key> qtKeyForKeyCode(uint32_t keyCode) {
    const auto* entry = find([&](const KeyTableEntry& e) { return e.keyCode == keyCode; });
    return entry ? std::optional(entry->qtKey) : std::nullopt;
}

} // namespace tarnwick
