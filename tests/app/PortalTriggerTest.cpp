/*
 * Checks that portalTrigger turns a key code and a modifier mask into text: CTRL, ALT, SHIFT and
 * LOGO in that order, then the key's name, joined by plus signs.
 */
#include "app/tray/PortalTrigger.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(PortalTrigger, ModifiersInOrderThenTheKeysymName) {
    constexpr uint32_t all =
        HotKeyConfig::control | HotKeyConfig::option | HotKeyConfig::shift | HotKeyConfig::command;
    const std::vector<std::pair<HotKeyConfig, std::optional<std::string>>> cases{
        {defaultShortcut, "ALT+LOGO+p"},
        {{49, HotKeyConfig::control | HotKeyConfig::shift}, "CTRL+SHIFT+space"},
        {{122, all}, "CTRL+ALT+SHIFT+LOGO+F1"},
        {{111, HotKeyConfig::command}, "LOGO+F12"},
        {{126, HotKeyConfig::option}, "ALT+Up"},
        {{116, HotKeyConfig::control}, "CTRL+Page_Up"},
        {{29, HotKeyConfig::control}, "CTRL+0"},
        {{47, HotKeyConfig::control}, "CTRL+period"},
        {{0x7fff, HotKeyConfig::control}, std::nullopt}, // no such key
    };
    // Comparing optionals covers the unknown key too: nullopt equals only nullopt, so an empty
    // string would fail.
    for (const auto& [config, trigger] : cases)
        EXPECT_EQ(portalTrigger(config), trigger) << config.keyCode;
}

} // namespace
} // namespace tarnwick
