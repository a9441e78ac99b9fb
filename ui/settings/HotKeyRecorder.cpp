#include "ui/settings/HotKeyRecorder.hpp"

#include "state/HotKeyText.hpp"
#include "state/KeyTable.hpp"
#include "state/Settings.hpp"
#include "ui/style/Palette.hpp"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <algorithm>

namespace tarnwick::ui {

namespace {

// The event bits of the shortcut record: command (Super) bit 20, option (Alt) bit 19,
// control bit 18, shift bit 17.
constexpr uint64_t kOptionFlag = 0x80000;
constexpr uint64_t kShiftFlag = 0x20000;

const QString kRecordingLabel = QStringLiteral("Type shortcut\u2026");

} // namespace

std::optional<KeyEvent> recordedKey(const QKeyEvent& event) {
    // The X keycode names the key's position whatever the layout; synthetic presses carry none.
    auto code = keyCodeForX11Keycode(event.nativeScanCode());
    if (!code) code = keyCodeForQtKey(event.key());
    if (!code) return std::nullopt;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    KeyEvent result;
    result.keyCode = *code;
    if (modifiers & Qt::MetaModifier) result.modifierFlags |= KeyEvent::commandFlag;
    if (modifiers & Qt::AltModifier) result.modifierFlags |= kOptionFlag;
    if (modifiers & Qt::ControlModifier) result.modifierFlags |= KeyEvent::controlFlag;
    if (modifiers & Qt::ShiftModifier) result.modifierFlags |= kShiftFlag;
    result.isRepeat = event.isAutoRepeat();
    return result;
}

// The local key monitor: a filter on the whole application that takes every key press, and
// the shortcut checks that precede them, before any window or control sees it.
class HotKeyRecorder::Monitor : public QObject {
public:
    explicit Monitor(HotKeyRecorder& recorder) : QObject(&recorder), recorder_(recorder) {
        qApp->installEventFilter(this);
    }
    ~Monitor() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepted, the press goes on as a key press instead of firing a shortcut.
            event->accept();
            return true;
        }
        if (event->type() != QEvent::KeyPress) return false;
        const auto key = recordedKey(static_cast<const QKeyEvent&>(*event));
        // Modifiers alone and keys outside the table leave the recording as it is.
        if (key) recorder_.handleRecordedKey(*key);
        return true;
    }

private:
    HotKeyRecorder& recorder_;
};

HotKeyRecorder::HotKeyRecorder(Settings& settings, const KeyLayout* layout, QWidget* parent)
    : QPushButton(parent), settings_(settings), layout_(layout) {
    setObjectName(QStringLiteral("hotKeyRecorder"));
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QPushButton::clicked, this, &HotKeyRecorder::toggleRecording);
    connect(&settings_, &Settings::hotKeyConfigChanged, this, &HotKeyRecorder::refresh);
    connect(&settings_, &Settings::isRecordingHotKeyChanged, this, &HotKeyRecorder::refresh);
    connect(&settings_, &Settings::hotKeyStatusChanged, this, &HotKeyRecorder::refresh);
    connect(&settings_, &Settings::hotKeyEnabledChanged, this, [this] {
        if (!settings_.hotKeyEnabled()) stopRecording();
    });
    refresh();
}

HotKeyRecorder::~HotKeyRecorder() {
    // Recording must not outlive the control, or the shortcut would stay unregistered.
    if (monitor_ || settings_.isRecordingHotKey()) {
        disconnect(&settings_, nullptr, this, nullptr);
        delete monitor_;
        monitor_ = nullptr;
        settings_.setIsRecordingHotKey(false);
    }
}

void HotKeyRecorder::toggleRecording() {
    if (settings_.isRecordingHotKey())
        stopRecording();
    else
        startRecording();
}

void HotKeyRecorder::startRecording() {
    settings_.setIsRecordingHotKey(true);
    if (!monitor_ && qApp) monitor_ = new Monitor(*this);
}

void HotKeyRecorder::stopRecording() {
    if (monitor_) {
        delete monitor_;
        monitor_ = nullptr;
    }
    settings_.setIsRecordingHotKey(false);
}

bool HotKeyRecorder::handleRecordedKey(const KeyEvent& event) {
    if (event.keyCode == KeyEvent::escape) {
        stopRecording();
        return true;
    }
    const std::optional<HotKeyConfig> config = hotKeyFromEvent(event);
    if (!config) return true;
    // The new record is stored while recording still holds the shortcut unregistered.
    settings_.setHotKeyConfig(*config);
    stopRecording();
    return true;
}

QSize HotKeyRecorder::sizeHint() const {
    QSize size = QPushButton::sizeHint();
    const int padding = size.width() - fontMetrics().horizontalAdvance(text());
    // Room for the recording prompt too, so the button neither clips it nor jumps.
    const int label = std::max({minimumLabelWidth, fontMetrics().horizontalAdvance(text()),
                                fontMetrics().horizontalAdvance(kRecordingLabel)});
    size.setWidth(label + padding);
    return size;
}

void HotKeyRecorder::hideEvent(QHideEvent* event) {
    // Leaving the tab or closing the window ends recording; minimising it does not.
    if (!event->spontaneous() && (settings_.isRecordingHotKey() || monitor_)) stopRecording();
    QPushButton::hideEvent(event);
}

void HotKeyRecorder::refresh() {
    const bool recording = settings_.isRecordingHotKey();
    // The desktop may have given the shortcut another trigger than the one asked for (its user
    // can change it there): what it assigned is what works.
    const std::string& assigned = settings_.hotKeyStatus().assignedTrigger;
    const QString label =
        recording ? kRecordingLabel
        : assigned.empty()
            ? QString::fromStdString(displayString(settings_.hotKeyConfig(), layout_))
            : QString::fromStdString(assigned);
    setText(label);
    setAccessibleName(label);
    // Only the text colour is set while recording, so the rest follows the window's palette.
    QPalette tint;
    if (recording) tint.setColor(QPalette::ButtonText, Palette::of(*this).accent);
    setPalette(tint);
    updateGeometry();
}

} // namespace tarnwick::ui
