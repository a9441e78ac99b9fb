// The recorder's states over the real view model: what starts and ends recording, which key
// presses become the shortcut, and that every press is swallowed while it records.
#include "ui/settings/HotKeyRecorder.hpp"

#include "state/HotKeyText.hpp"
#include "state/KeyTable.hpp"
#include "tests/support/UsKeyLayout.hpp"
#include "tests/ui/MenuTestSupport.hpp"

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tarnwick::ui {
namespace {

const QString kRecording = QStringLiteral("Type shortcut\u2026");

using UsLayout = testing::UsKeyLayout;

// The recorder in a window beside a text field that has the focus, over the fake machine.
struct RecorderFixture {
    // Adding the widgets to the layout makes them children of the window, which then owns them;
    // the fixture's pointers only refer to them.
    RecorderFixture() {
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit;
        recorder = new HotKeyRecorder(machine.model->settings(), nullptr);
        layout->addWidget(field);
        layout->addWidget(recorder);
        // EXPECT and not ASSERT, since a fatal gtest assertion cannot be used in a constructor.
        EXPECT_TRUE(testing::showActive(window));
        field->setFocus();
    }

    void click() { QTest::mouseClick(recorder, Qt::LeftButton); }
    TarnwickViewModel& model() { return *machine.model; }
    // The shortcut a fresh view model reads from the preferences written so far.
    HotKeyConfig stored() {
        // The second view model shares only the dependencies with the first, so the flush has to
        // come before it for a pending write to be read back.
        model().settings().flushPreferences();
        return TarnwickViewModel(machine.dependencies()).settings().hotKeyConfig();
    }
    // Passes a null layout, as the recorder was given, so that both produce the same text and can
    // be compared.
    QString shortcutText() const {
        return QString::fromStdString(
            displayString(machine.model->settings().hotKeyConfig(), nullptr));
    }

    // Declared before the window and so destroyed after it: the recorder refers to this machine's
    // settings and must go first.
    testing::MenuMachine machine;
    QWidget window;
    QLineEdit* field = nullptr;
    HotKeyRecorder* recorder = nullptr;
};

TEST(HotKeyRecorder, ClickStartsAndEndsRecording) {
    RecorderFixture f;
    EXPECT_EQ(f.recorder->text(), f.shortcutText());
    EXPECT_EQ(f.recorder->objectName(), "hotKeyRecorder");
    EXPECT_EQ(f.recorder->accessibleName(), f.shortcutText());
    EXPECT_GE(f.recorder->sizeHint().width(), HotKeyRecorder::minimumLabelWidth);

    f.click();
    EXPECT_TRUE(f.model().settings().isRecordingHotKey());
    EXPECT_TRUE(f.recorder->isMonitoring());
    EXPECT_EQ(f.recorder->text(), kRecording);

    // A second click gives the recording up: the shortcut stays as it was and the label returns to
    // it.
    f.click();
    EXPECT_FALSE(f.model().settings().isRecordingHotKey());
    EXPECT_FALSE(f.recorder->isMonitoring());
    EXPECT_EQ(f.model().settings().hotKeyConfig(), defaultShortcut);
    EXPECT_EQ(f.recorder->text(), f.shortcutText());
}

TEST(HotKeyRecorder, KeyPressesWhileRecording) {
    // The dereference needs Backspace to be in the key table; a missing key would have no code.
    const uint32_t backspace = *keyCodeForQtKey(Qt::Key_Backspace);
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool stillRecording;
        HotKeyConfig result;
    };
    // Recording goes on after a key without modifiers, a modifier pressed alone or a key the table
    // lacks. Escape ends it with or without a modifier and changes nothing. The masks add up: Ctrl
    // and Alt make 0x1800, and Shift and Super bring another 0x0300, which gives 0x1b00.
    const std::vector<Case> cases{
        {"Ctrl+Alt+K", Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, false, {40, 0x1800}},
        {"K alone", Qt::Key_K, Qt::NoModifier, true, defaultShortcut},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, false, defaultShortcut},
        {"Super+Escape", Qt::Key_Escape, Qt::MetaModifier, false, defaultShortcut},
        {"Shift alone", Qt::Key_Shift, Qt::ShiftModifier, true, defaultShortcut},
        {"a key outside the table", Qt::Key_F20, Qt::ControlModifier, true, defaultShortcut},
        {"the old shortcut", Qt::Key_P, Qt::MetaModifier | Qt::AltModifier, false, defaultShortcut},
        {"Backspace alone", Qt::Key_Backspace, Qt::NoModifier, true, defaultShortcut},
        {"Super+Backspace",
         Qt::Key_Backspace,
         Qt::MetaModifier,
         false,
         {backspace, HotKeyConfig::command}},
        {"Shift+Ctrl+Super+Alt+1",
         Qt::Key_1,
         Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier,
         false,
         {*keyCodeForQtKey(Qt::Key_1), 0x1b00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderFixture f;
        // Attached before the click, so a change signalled by merely starting to record would be
        // counted too.
        QSignalSpy configChanges(&f.model().settings(), &Settings::hotKeyConfigChanged);
        f.click();
        // The press is aimed at another widget than the recorder, which can only see it through
        // its monitoring and not through having the focus.
        f.field->setFocus();
        QTest::keyClick(f.field, c.key, c.modifiers);
        EXPECT_EQ(f.model().settings().isRecordingHotKey(), c.stillRecording);
        EXPECT_EQ(f.recorder->isMonitoring(), c.stillRecording);
        EXPECT_EQ(f.model().settings().hotKeyConfig(), c.result);
        EXPECT_EQ(f.recorder->text(), c.stillRecording ? kRecording : f.shortcutText());
        EXPECT_TRUE(f.field->text().isEmpty()) << "the press reached the field";
        // Escape ends recording without assigning anything. Pressing the shortcut already set does
        // count as an assignment: the signal comes once although the value is the same.
        const bool recorded = !c.stillRecording && c.key != Qt::Key_Escape;
        EXPECT_EQ(configChanges.size(), recorded ? 1 : 0);
        EXPECT_EQ(f.stored(), c.result);
    }
}

TEST(HotKeyRecorder, StoresTheShortcutBeforeRecordingEnds) {
    RecorderFixture f;
    std::vector<std::string> effects;
    // Notes whether recording was still on at the moment the change was signalled, which a check
    // made after the key press could not tell.
    QObject::connect(&f.model().settings(), &Settings::hotKeyConfigChanged, [&] {
        effects.push_back(f.model().settings().isRecordingHotKey() ? "config while recording"
                                                                   : "config after recording");
    });
    f.click();
    // Connected after the click, so the start of recording is not in the list and only its end is
    // expected.
    QObject::connect(&f.model().settings(), &Settings::isRecordingHotKeyChanged, [&] {
        effects.push_back(f.model().settings().isRecordingHotKey() ? "start" : "stop");
    });
    QTest::keyClick(f.field, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(effects, (std::vector<std::string>{"config while recording", "stop"}));
}

TEST(HotKeyRecorder, SwallowsTheWindowsShortcutsWhileRecording) {
    RecorderFixture f;
    QAction action(&f.window);
    // The same combination as the one recorded below, so a press that got through to the window
    // would trigger the action.
    action.setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K));
    action.setShortcutContext(Qt::WindowShortcut);
    f.window.addAction(&action);
    QSignalSpy triggered(&action, &QAction::triggered);
    f.click();
    QTest::keyClick(f.field, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(triggered.isEmpty());
    EXPECT_EQ(f.model().settings().hotKeyConfig(), (HotKeyConfig{40, 0x1800}));
    // Idle again, the window's shortcut works as before.
    QTest::keyClick(f.field, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    // The spy counts over the whole test, so one means the second press alone triggered the
    // action.
    EXPECT_EQ(triggered.size(), 1);
}

TEST(HotKeyRecorder, EndsWhenTheShortcutIsTurnedOffOrTheControlGoes) {
    struct Case {
        const char* name;
        std::function<void(RecorderFixture&)> act;
        bool stillRecording;
    };
    // Switching the preference on is the one act here that leaves recording running.
    const std::vector<Case> cases{
        {"preference off", [](RecorderFixture& f) { f.model().settings().setHotKeyEnabled(false); },
         false},
        {"preference on again",
         [](RecorderFixture& f) { f.model().settings().setHotKeyEnabled(true); }, true},
        {"hidden", [](RecorderFixture& f) { f.recorder->hide(); }, false},
        {"window closed", [](RecorderFixture& f) { f.window.close(); }, false},
        {"destroyed",
         [](RecorderFixture& f) {
             // Deleting the recorder also takes it out of its window, which therefore won't delete
             // it again; the null pointer makes the check below skip it.
             delete f.recorder;
             f.recorder = nullptr;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderFixture f;
        f.click();
        c.act(f);
        EXPECT_EQ(f.model().settings().isRecordingHotKey(), c.stillRecording);
        if (f.recorder) {
            EXPECT_EQ(f.recorder->isMonitoring(), c.stillRecording);
        }
        EXPECT_EQ(f.model().settings().hotKeyConfig(), defaultShortcut);
        // Nothing is captured any more once recording has ended.
        QTest::keyClick(f.field, Qt::Key_K);
        // A bare K is no valid shortcut, so while recording goes on it is swallowed and the field
        // stays empty. In the other rows it is typed as usual.
        EXPECT_EQ(f.field->text(), c.stillRecording ? "" : "k");
    }
}

TEST(HotKeyRecorder, NamesTheShortcutOnTheLayout) {
    testing::MenuMachine machine;
    // The recorder is given the address of this layout, so the layout is declared first and
    // outlives it.
    const UsLayout layout;
    HotKeyRecorder recorder(machine.model->settings(), &layout);
    EXPECT_EQ(recorder.text(), "Alt+Super+P");
    recorder.show();
    QTest::mouseClick(&recorder, Qt::LeftButton);
    // Sent to the recorder itself this time, so a press on the focused control is recorded as well
    // as one meant for another widget.
    QTest::keyClick(&recorder, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(recorder.text(), "Ctrl+Alt+K");
    // Assigned elsewhere, by the Settings window's reset for one.
    machine.model->settings().setHotKeyConfig(defaultShortcut);
    // No click or key is involved: the label and the accessible name have to follow the setting's
    // own change.
    EXPECT_EQ(recorder.text(), "Alt+Super+P");
    EXPECT_EQ(recorder.accessibleName(), "Alt+Super+P");
}

} // namespace
} // namespace tarnwick::ui
