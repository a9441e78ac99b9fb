/*
 * Checks how a key press becomes a hot key and how a hot key is written out as text. Tests of the
 * text rules use a small fake layout with chosen symbols, while those about real keyboards build
 * layouts through libxkbcommon. The key table is checked in both directions, from key code to
 * evdev, X11 and Qt codes and back. Where a layout offers no usable symbol, the text falls back to
 * "Key" and the number.
 */
#include "state/HotKeyText.hpp"
#include "state/KeyTable.hpp"
#include "state/linux/XkbKeyLayout.hpp"

#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace tarnwick {
namespace {

// Bits as they arrive in a key event. They differ from the bits kept in HotKeyConfig: command is 1
// << 20 here but 0x100 there.
constexpr uint64_t commandFlag = 1ull << 20, optionFlag = 1ull << 19, controlFlag = 1ull << 18,
                   shiftFlag = 1ull << 17, capsLockFlag = 1ull << 16, numericPadFlag = 1ull << 21,
                   functionFlag = 1ull << 23;

class FakeLayout final : public KeyLayout {
public:
    explicit FakeLayout(std::map<uint32_t, std::string> symbols) : symbols_(std::move(symbols)) {}
    // A key missing from the map gives nullopt, while a key mapped to an empty string gives that
    // string. The display test uses both, for an unknown key and a dead key.
    std::optional<std::string> symbol(uint32_t keyCode) const override {
        const auto it = symbols_.find(keyCode);
        if (it == symbols_.end()) return std::nullopt;
        return it->second;
    }

private:
    std::map<uint32_t, std::string> symbols_;
};

// Sets just the rules and the layout and leaves the other names empty. The result can be null, so
// callers that use it repeatedly assert on it first.
std::unique_ptr<XkbKeyLayout> layout(const char* name) {
    XkbKeyLayout::Names names;
    names.rules = "evdev";
    names.layout = name;
    return XkbKeyLayout::fromNames(names);
}

TEST(HotKeyText, HotKeyFromEventTakesTheFourModifiersAndIgnoresTheOtherFlags) {
    struct Case {
        uint64_t flags;
        std::optional<uint32_t> modifiers;
    };
    // The four modifiers add up: 0x100 + 0x200 + 0x800 + 0x1000 = 0x1B00. Without any of them
    // there is no hot key, even if caps lock or another flag is set.
    const std::vector<Case> cases{
        {commandFlag | optionFlag, 0x900},
        {shiftFlag, 0x200},
        {controlFlag, 0x1000},
        {commandFlag | optionFlag | controlFlag | shiftFlag, 0x1B00},
        {0, std::nullopt},
        {capsLockFlag | numericPadFlag | functionFlag, std::nullopt},
        {capsLockFlag | commandFlag, 0x100},
    };
    for (const auto& c : cases) {
        const auto config = hotKeyFromEvent(
            {.keyCode = 35, .modifierFlags = c.flags, .isRepeat = false, .characters = "p"});
        SCOPED_TRACE(c.flags);
        // Asserted before the values are compared, so that c.modifiers is known to hold one when
        // it is dereferenced below.
        ASSERT_EQ(config.has_value(), c.modifiers.has_value());
        if (config) {
            EXPECT_EQ(*config, (HotKeyConfig{35, *c.modifiers}));
        }
    }
}

TEST(HotKeyText, DisplayStringPutsModifierWordsInFixedOrderBeforeTheKeyName) {
    const FakeLayout us({{35, "p"}, {0, "a"}, {50, "`"}, {2, "ß"}, {33, ""}});
    struct Case {
        HotKeyConfig config;
        const char* text;
    };
    // The words come as Ctrl, Alt, Shift, Super, whatever the order of their bits. F5, Space,
    // Return, Esc and Page Down are missing from the fake layout, so their names cannot come from
    // it.
    const std::vector<Case> cases{
        {defaultShortcut, "Alt+Super+P"},
        {{96, 0x1B00}, "Ctrl+Alt+Shift+Super+F5"},
        {{0, 0x200}, "Shift+A"},
        {{49, 0x100}, "Super+Space"},
        {{36, 0x1000}, "Ctrl+Return"},
        {{53, 0x800}, "Alt+Esc"},
        {{121, 0x100}, "Super+Page Down"},
        {{50, 0x100}, "Super+`"},
        {{2, 0x100}, "Super+SS"},      // full Unicode case mapping
        {{33, 0x100}, "Super+Key 33"}, // a dead key types nothing
        {{10, 0x100}, "Super+Key 10"}, // no symbol at all
        {{70000, 0x100}, "Super+Key 70000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(displayString(c.config, &us), c.text);
    EXPECT_EQ(displayString(defaultShortcut, nullptr), "Alt+Super+Key 35") << "no layout";
}

TEST(HotKeyText, TranslatedKeyNameNeverAsksBeyondSixteenBits) {
    // The layout does have a symbol for 70000, so nullopt below shows that the range is checked
    // before the layout is asked. 65535 is the last code let through.
    const FakeLayout everything({{70000, "x"}, {65535, "y"}});
    EXPECT_EQ(translatedKeyName(70000, &everything), std::nullopt);
    EXPECT_EQ(translatedKeyName(65535, &everything), "y");
    EXPECT_EQ(translatedKeyName(65535, nullptr), std::nullopt);
}

TEST(HotKeyText, EveryKeyOfTheTableIsNamedAsItsQtKeyOnAUsLayout) {
    const auto us = layout("us");
    ASSERT_NE(us, nullptr);
    for (const auto& entry : keyTable()) {
        SCOPED_TRACE(entry.keyCode);
        // Each conversion is undone by its counterpart, so two entries that shared a code would
        // fail for one of them.
        EXPECT_EQ(keyCodeForEvdev(entry.evdevCode), entry.keyCode);
        EXPECT_EQ(keyCodeForX11Keycode(*x11KeycodeForKeyCode(entry.keyCode)), entry.keyCode);
        EXPECT_EQ(keyCodeForQtKey(*qtKeyForKeyCode(entry.keyCode)), entry.keyCode);
        const std::string name = keyName(entry.keyCode, us.get());
        // Searching backwards from position 0 matches only at the start, where the fallback name
        // would begin.
        EXPECT_EQ(name.rfind("Key ", 0), std::string::npos) << name;
        // Printable Qt keys are their upper-case Latin-1 character.
        if (entry.qtKey >= 0x21 && entry.qtKey <= 0x7e) {
            // The range leaves out the space at 0x20, whose name is a word. For the key P, 0x50
            // gives "P".
            EXPECT_EQ(name, QString(QChar(entry.qtKey)).toStdString());
        }
    }
}

TEST(HotKeyText, KeyNamesFollowTheLayout) {
    struct Case {
        const char* layout;
        uint32_t keyCode;
        const char* name;
    };
    // Key codes stand for positions, not letters: code 6 is Z on the US layout and Y on the German
    // one. Esc keeps its name on any of them.
    const std::vector<Case> cases{
        {"us", 35, "P"}, {"us", 6, "Z"},  {"de", 6, "Y"},  {"de", 16, "Z"},
        {"fr", 0, "Q"},  {"fr", 12, "A"}, {"ru", 35, "З"}, {"de", 53, "Esc"},
    };
    for (const auto& c : cases) {
        const auto keys = layout(c.layout);
        ASSERT_NE(keys, nullptr) << c.layout;
        EXPECT_EQ(keyName(c.keyCode, keys.get()), c.name) << c.layout << " " << c.keyCode;
    }
    EXPECT_EQ(layout("us")->symbol(36), std::nullopt) << "Return types no text worth a name";
    EXPECT_EQ(layout("us")->symbol(10), std::nullopt) << "outside the key table";
}

TEST(HotKeyText, TheLayoutNamesComeFromTheXServersRulesProperty) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the embedded zero bytes, where a plain C string would end after "evdev".
    // The zeros separate rules, model, layout, variant and options, and two in a row mean an empty
    // variant.
    const auto names = XkbKeyLayout::namesFromRulesProperty("evdev\0pc105\0de,us\0\0grp:alt\0"sv);
    EXPECT_EQ(names.rules, "evdev");
    EXPECT_EQ(names.model, "pc105");
    EXPECT_EQ(names.layout, "de,us");
    EXPECT_EQ(names.variant, "");
    EXPECT_EQ(names.options, "grp:alt");
    const auto keys = XkbKeyLayout::fromNames(names);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keyName(6, keys.get()), "Y") << "the first layout of the list";

    // A property that ends early fills the fields it has and leaves the later ones empty.
    const auto truncated = XkbKeyLayout::namesFromRulesProperty("base\0pc104"sv);
    EXPECT_EQ(truncated.model, "pc104");
    EXPECT_EQ(truncated.layout, "");
    EXPECT_NE(XkbKeyLayout::fromNames(XkbKeyLayout::namesFromRulesProperty("")), nullptr)
        << "empty names are libxkbcommon's defaults";
}

} // namespace
} // namespace tarnwick
