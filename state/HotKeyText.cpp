/*
 * Turns a recorded key press into a shortcut, and a shortcut into readable text. hotKeyFromEvent()
 * maps event flags to the mask that HotKeyConfig stores; displayString() writes that mask as
 * prefixes and adds keyName(), which tries the fixed names, then the layout, then the bare number.
 */
#include "state/HotKeyText.hpp"

#include <QString>

#include <array>
#include <utility>

namespace tarnwick {

KeyLayout::~KeyLayout() = default;

namespace {

constexpr uint64_t optionFlag = 0x80000;
constexpr uint64_t shiftFlag = 0x20000;

// Translated keys are limited to what a 16-bit key code can name.
constexpr uint32_t translatableLimit = 65536;

// Searched before the layout is asked, since a key such as Space or Tab may type only a blank or
// control character, which would make an unreadable label.
constexpr std::array<std::pair<uint32_t, const char*>, 26> specialKeyNames{{
    {49, "Space"},   {36, "Return"}, {48, "Tab"},      {53, "Esc"},        {51, "Backspace"},
    {117, "Delete"}, {123, "Left"},  {124, "Right"},   {126, "Up"},        {125, "Down"},
    {115, "Home"},   {119, "End"},   {116, "Page Up"}, {121, "Page Down"}, {122, "F1"},
    {120, "F2"},     {99, "F3"},     {118, "F4"},      {96, "F5"},         {97, "F6"},
    {98, "F7"},      {100, "F8"},    {101, "F9"},      {109, "F10"},       {103, "F11"},
    {111, "F12"},
}};

const char* specialKeyName(uint32_t keyCode) {
    for (const auto& [code, name] : specialKeyNames)
        if (code == keyCode) return name;
    return nullptr;
}

} // namespace

std::optional<HotKeyConfig> hotKeyFromEvent(const KeyEvent& event) {
    uint32_t modifiers = 0;
    // Events and shortcuts use different bits, so the flags are mapped one by one: 0x180000
    // (command and option) becomes 0x100 | 0x800 = 0x900.
    if (event.modifierFlags & KeyEvent::commandFlag) modifiers |= HotKeyConfig::command;
    if (event.modifierFlags & optionFlag) modifiers |= HotKeyConfig::option;
    if (event.modifierFlags & KeyEvent::controlFlag) modifiers |= HotKeyConfig::control;
    if (event.modifierFlags & shiftFlag) modifiers |= HotKeyConfig::shift;
    if (modifiers == 0) return std::nullopt;
    return HotKeyConfig{event.keyCode, modifiers};
}

std::optional<std::string> translatedKeyName(uint32_t keyCode, const KeyLayout* layout) {
    if (keyCode >= translatableLimit || layout == nullptr) return std::nullopt;
    auto symbol = layout->symbol(keyCode);
    if (!symbol || symbol->empty()) return std::nullopt;
    return symbol;
}

std::string keyName(uint32_t keyCode, const KeyLayout* layout) {
    if (const char* name = specialKeyName(keyCode)) return name;
    // QString upper-cases letters beyond ASCII too, so "é" becomes "É".
    if (const auto translated = translatedKeyName(keyCode, layout))
        return QString::fromStdString(*translated).toUpper().toStdString();
    return "Key " + std::to_string(keyCode);
}

std::string displayString(const HotKeyConfig& config, const KeyLayout* layout) {
    std::string text;
    if (config.modifiers & HotKeyConfig::control) text += "Ctrl+";
    if (config.modifiers & HotKeyConfig::option) text += "Alt+";
    if (config.modifiers & HotKeyConfig::shift) text += "Shift+";
    if (config.modifiers & HotKeyConfig::command) text += "Super+";
    // The default shortcut reads "Alt+Super+P" on a layout where key 35 types "p".
    return text + keyName(config.keyCode, layout);
}

} // namespace tarnwick
