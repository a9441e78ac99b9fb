#pragma once

#include "state/KeyEvent.hpp"

#include <QPushButton>

#include <optional>

class QKeyEvent;

namespace tarnwick {
class Settings;
class KeyLayout;
} // namespace tarnwick

namespace tarnwick::ui {

// The button that shows the global shortcut and records a new one: a click starts recording,
// the next key press with a modifier becomes the shortcut, Escape cancels. While recording it
// swallows every key press of the application, so none reaches another control.
class HotKeyRecorder : public QPushButton {
    Q_OBJECT

public:
    static constexpr int minimumLabelWidth = 96;

    HotKeyRecorder(Settings& settings, const KeyLayout* layout, QWidget* parent = nullptr);
    ~HotKeyRecorder() override;

    void toggleRecording();
    void startRecording();
    void stopRecording();
    // Returns whether the press was consumed.
    bool handleRecordedKey(const KeyEvent& event);

    bool isMonitoring() const { return monitor_ != nullptr; }

    QSize sizeHint() const override;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    class Monitor;

    void refresh();

    Settings& settings_;
    const KeyLayout* layout_;
    Monitor* monitor_ = nullptr;
};

// A key press in the shortcut record's terms: the key table's code (none for keys outside the
// table and for modifier keys alone) and the modifiers as event flags.
std::optional<KeyEvent> recordedKey(const QKeyEvent& event);

} // namespace tarnwick::ui
