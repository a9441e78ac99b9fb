/*
 * Translates a shortcut record into two notations: the portal's text trigger and Qt's integer key
 * combination. Both start from the Qt key that the key table gives for the record's key code, then
 * add the same four modifier bits. The text form needs a second lookup, from Qt key to keysym
 * name, so it can yield nothing for a key the integer form still accepts. No state is kept between
 * calls.
 */
#include "app/tray/PortalTrigger.hpp"

#include "state/KeyTable.hpp"

#include <utility>

namespace tarnwick {

namespace {

std::optional<std::string> keysymName(Qt::Key key) {
    // Offsets from the start of each run give the name: Key_C is 2 past Key_A, so "c". Letters
    // come out in lower case, since Shift is spelled as a modifier.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::string(1, char('a' + (key - Qt::Key_A)));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return std::string(1, char('0' + (key - Qt::Key_0)));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return "F" + std::to_string(key - Qt::Key_F1 + 1);
    static constexpr std::pair<Qt::Key, const char*> kNames[] = {
        {Qt::Key_Space, "space"},
        {Qt::Key_Return, "Return"},
        {Qt::Key_Tab, "Tab"},
        {Qt::Key_Escape, "Escape"},
        {Qt::Key_Backspace, "BackSpace"},
        {Qt::Key_Delete, "Delete"},
        {Qt::Key_Left, "Left"},
        {Qt::Key_Right, "Right"},
        {Qt::Key_Up, "Up"},
        {Qt::Key_Down, "Down"},
        {Qt::Key_Home, "Home"},
        {Qt::Key_End, "End"},
        {Qt::Key_PageUp, "Page_Up"},
        {Qt::Key_PageDown, "Page_Down"},
        {Qt::Key_Minus, "minus"},
        {Qt::Key_Equal, "equal"},
        {Qt::Key_BracketLeft, "bracketleft"},
        {Qt::Key_BracketRight, "bracketright"},
        {Qt::Key_Backslash, "backslash"},
        {Qt::Key_Semicolon, "semicolon"},
        {Qt::Key_Apostrophe, "apostrophe"},
        {Qt::Key_QuoteLeft, "grave"},
        {Qt::Key_Comma, "comma"},
        {Qt::Key_Period, "period"},
        {Qt::Key_Slash, "slash"},
    };
    for (const auto& [qtKey, name] : kNames)
        if (qtKey == key) return name;
    return std::nullopt;
}

} // namespace

std::optional<std::string> portalTrigger(const HotKeyConfig& config) {
    const auto key = qtKeyForKeyCode(config.keyCode);
    if (!key) return std::nullopt;
    const auto name = keysymName(*key);
    if (!name) return std::nullopt;
    // Modifiers are appended in a fixed order, so equal records give identical text: control and
    // shift with C make "CTRL+SHIFT+c".
    std::string trigger;
    if (config.modifiers & HotKeyConfig::control) trigger += "CTRL+";
    if (config.modifiers & HotKeyConfig::option) trigger += "ALT+";
    if (config.modifiers & HotKeyConfig::shift) trigger += "SHIFT+";
    if (config.modifiers & HotKeyConfig::command) trigger += "LOGO+";
    return trigger + *name;
}

std::optional<int> qtKeyCombination(const HotKeyConfig& config) {
    const auto key = qtKeyForKeyCode(config.keyCode);
    if (!key) return std::nullopt;
    // Qt's modifier flags lie above the key values, so OR-ing them in leaves the key intact: Key_A
    // (0x41) with control becomes 0x04000041.
    int combination = *key;
    if (config.modifiers & HotKeyConfig::control) combination |= Qt::ControlModifier;
    if (config.modifiers & HotKeyConfig::option) combination |= Qt::AltModifier;
    if (config.modifiers & HotKeyConfig::shift) combination |= Qt::ShiftModifier;
    if (config.modifiers & HotKeyConfig::command) combination |= Qt::MetaModifier;
    return combination;
}

} // namespace tarnwick
