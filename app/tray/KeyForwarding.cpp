#include "app/tray/KeyForwarding.hpp"

#include "state/KeyTable.hpp"

#include <QKeyEvent>

namespace tarnwick::tray {

namespace {

// The event bits of the shortcut record: command (Super) bit 20, option (Alt) bit 19,
// control bit 18, shift bit 17.
constexpr uint64_t kOptionFlag = 0x80000;
constexpr uint64_t kShiftFlag = 0x20000;

uint32_t keyCodeOf(const QKeyEvent& event) {
    if (const auto code = keyCodeForX11Keycode(event.nativeScanCode())) return *code;
    return keyCodeForQtKey(event.key()).value_or(noKeyCode);
}

uint64_t modifierFlagsOf(Qt::KeyboardModifiers modifiers) {
    uint64_t flags = 0;
    if (modifiers & Qt::MetaModifier) flags |= KeyEvent::commandFlag;
    if (modifiers & Qt::AltModifier) flags |= kOptionFlag;
    if (modifiers & Qt::ControlModifier) flags |= KeyEvent::controlFlag;
    if (modifiers & Qt::ShiftModifier) flags |= kShiftFlag;
    return flags;
}

// Qt names a printable key by its character (upper case for letters, whatever Shift does),
// so the key tells what it types bare, where the event's text carries Ctrl's control codes.
std::string charactersOf(const QKeyEvent& event) {
    const int key = event.key();
    if (key >= Qt::Key_Space && key < Qt::Key_Escape && QChar::isPrint(char32_t(key))) {
        const char32_t character = char32_t(key);
        return QString::fromUcs4(&character, 1).toLower().toStdString();
    }
    const QString text = event.text();
    if (!text.isEmpty() && text.at(0).isPrint()) return text.toLower().toStdString();
    return {};
}

} // namespace

KeyEvent toKeyEvent(const QKeyEvent& event) {
    return {keyCodeOf(event), modifierFlagsOf(event.modifiers()), event.isAutoRepeat(),
            charactersOf(event)};
}

KeyForwarder::KeyForwarder(std::function<bool()> isActive,
                           std::function<bool(const KeyEvent&)> handle, QObject* parent)
    : QObject(parent), isActive_(std::move(isActive)), handle_(std::move(handle)) {}

bool KeyForwarder::eventFilter(QObject* watched, QEvent* event) {
    // A press reaches its window first and is then passed down to the focus widget; taking it
    // at the window sees each press once and keeps a consumed one from every control.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType() || !isActive_()) return false;
    return handle_(toKeyEvent(static_cast<const QKeyEvent&>(*event)));
}

} // namespace tarnwick::tray
