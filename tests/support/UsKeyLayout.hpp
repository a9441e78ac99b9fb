#pragma once

// A US keyboard layout for tests: each key types what the key table's Qt key names, letters
// in lower case, so key names do not depend on the machine's layout.
#include "state/HotKeyText.hpp"
#include "state/KeyTable.hpp"

#include <QString>

namespace tarnwick::testing {

class UsKeyLayout : public KeyLayout {
public:
    std::optional<std::string> symbol(uint32_t keyCode) const override {
        const auto key = qtKeyForKeyCode(keyCode);
        if (!key || *key < Qt::Key_Exclam || *key > Qt::Key_AsciiTilde) return std::nullopt;
        return QString(QChar(char16_t(*key))).toLower().toStdString();
    }
};

} // namespace tarnwick::testing
