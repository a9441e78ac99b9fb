/*
 * Pins the default shortcut's numbers and checks that equality compares both key code and
 * modifiers.
 */
#include "state/HotKeyConfig.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(HotKeyConfig, TheDefaultIsPWithCommandAndOption) {
    EXPECT_EQ(defaultShortcut.keyCode, 35u);
    // 2304 is 0x900: 0x100 for command plus 0x800 for option.
    EXPECT_EQ(defaultShortcut.modifiers, 2304u);
    EXPECT_EQ(defaultShortcut, (HotKeyConfig{35, 0x900}));
    EXPECT_NE(defaultShortcut, (HotKeyConfig{35, 0x100}));
    EXPECT_NE(defaultShortcut, (HotKeyConfig{36, 0x900}));
    EXPECT_EQ((HotKeyConfig{0, 0x100}), (HotKeyConfig{0, 0x100}))
        << "key code 0 is a key like any other";
}

} // namespace
} // namespace tarnwick
