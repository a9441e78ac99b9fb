/*
 * Checks toKeyEvent, which turns a Qt key press into tarnwick's key code, modifier bits, repeat
 * flag and text. The cases show the order of lookup: the X keycode decides when the table knows
 * it, and otherwise the Qt key does. The text is checked separately from the code, since it
 * follows the layout while the code follows the position.
 */
#include "app/tray/KeyForwarding.hpp"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace tarnwick::tray {
namespace {

// Each modifier is a bit of its own, so they combine with |: Alt and Super together give 0x80000 |
// 0x100000 = 0x180000.
constexpr uint64_t kCommand = 0x100000, kOption = 0x80000, kControl = 0x40000, kShift = 0x20000;

struct Case {
    std::string name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    quint32 x11Keycode; // 0: the event carries none (synthetic, or another platform)
    QString text;
    bool autoRepeat;
    KeyEvent expected;
};

TEST(KeyForwarding, KeyPressesBecomeKeyEventsInTarnwicksCodes) {
    // An X keycode is the evdev code plus 8, so the O key arrives as 24 + 8 = 32 and becomes code
    // 31. The keycode 200 would be evdev 192, which the table lacks, so Qt::Key_Left decides and
    // gives 123.
    const std::vector<Case> cases{
        {"o from X", Qt::Key_O, Qt::NoModifier, 24 + 8, "o", false, {31, 0, false, "o"}},
        // A German layout types z on the US y key: the code keeps the position, the text
        // follows the layout.
        {"z on the y key", Qt::Key_Z, Qt::NoModifier, 21 + 8, "z", false, {16, 0, false, "z"}},
        {"no X keycode: from the Qt key",
         Qt::Key_Down,
         Qt::NoModifier,
         0,
         "",
         false,
         {125, 0, false, ""}},
        {"Escape types nothing",
         Qt::Key_Escape,
         Qt::NoModifier,
         1 + 8,
         "\x1b",
         false,
         {53, 0, false, ""}},
        {"Return types nothing",
         Qt::Key_Return,
         Qt::NoModifier,
         28 + 8,
         "\r",
         false,
         {36, 0, false, ""}},
        {"Space", Qt::Key_Space, Qt::NoModifier, 57 + 8, " ", false, {49, 0, false, " "}},
        {"Shift+O is still o",
         Qt::Key_O,
         Qt::ShiftModifier,
         24 + 8,
         "O",
         false,
         {31, kShift, false, "o"}},
        {"Ctrl+K types k, not a control code",
         Qt::Key_K,
         Qt::ControlModifier,
         37 + 8,
         "\x0b",
         false,
         {40, kControl, false, "k"}},
        {"Alt+Super+P",
         Qt::Key_P,
         Qt::AltModifier | Qt::MetaModifier,
         25 + 8,
         "p",
         false,
         {35, kOption | kCommand, false, "p"}},
        {"held down", Qt::Key_Up, Qt::NoModifier, 103 + 8, "", true, {126, 0, true, ""}},
        {"outside the table", Qt::Key_F13, Qt::NoModifier, 0, "", false, {noKeyCode, 0, false, ""}},
        {"a keycode outside the table falls back to the Qt key",
         Qt::Key_Left,
         Qt::NoModifier,
         200,
         "",
         false,
         {123, 0, false, ""}},
    };
    for (const auto& c : cases) {
        // The X keycode goes in as the native scan code; the two zeros are the native virtual key
        // and native modifiers.
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.x11Keycode, 0, 0, c.text,
                              c.autoRepeat);
        const KeyEvent got = toKeyEvent(event);
        EXPECT_EQ(got.keyCode, c.expected.keyCode) << c.name;
        EXPECT_EQ(got.modifierFlags, c.expected.modifierFlags) << c.name;
        EXPECT_EQ(got.isRepeat, c.expected.isRepeat) << c.name;
        EXPECT_EQ(got.characters, c.expected.characters) << c.name;
    }
}

} // namespace
} // namespace tarnwick::tray
