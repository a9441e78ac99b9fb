#pragma once

#include "state/KeyEvent.hpp"

#include <QObject>

#include <functional>

class QKeyEvent;

namespace tarnwick::tray {

// A Qt key press in Tarnwick's key-code space: the code through the key table, from the X
// keycode when the event carries one (the key's position, whatever the layout), else from the
// Qt key; the modifiers in the shortcut record's event bits; the text the key types without
// modifiers, letters in lower case. A key outside the table has noKeyCode.
KeyEvent toKeyEvent(const QKeyEvent& event);

inline constexpr uint32_t noKeyCode = 0xFFFF'FFFF;

// An event filter on the application that hands each key press to `handle` while `isActive`
// holds, and swallows the presses it consumes before any control sees them.
class KeyForwarder : public QObject {
    Q_OBJECT

public:
    KeyForwarder(std::function<bool()> isActive, std::function<bool(const KeyEvent&)> handle,
                 QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> isActive_;
    std::function<bool(const KeyEvent&)> handle_;
};

} // namespace tarnwick::tray
