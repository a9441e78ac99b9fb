// The Settings window over the real view model: its frame and tabs, each control's binding in
// both directions, the shortcut row's disabling and reset, and the interval's range and label.
#include "ui/settings/SettingsWindow.hpp"

#include "state/HotKeyText.hpp"
#include "tests/support/UsKeyLayout.hpp"
#include "tests/ui/MenuTestSupport.hpp"
#include "ui/settings/HotKeyRecorder.hpp"
#include "ui/settings/RefreshSettingsPage.hpp"
#include "ui/settings/VersionLabel.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace tarnwick::ui {
namespace {

// The window on a machine of its own. Tests reach a control by its object name, act on it as a
// user would, and read the outcome from the running view model or from a reloaded one, which shows
// what was really stored.
struct SettingsFixture {
    // The layout is handed on as a pointer, so the caller must keep it alive for as long as the
    // fixture. Most tests need none and leave it null.
    explicit SettingsFixture(const KeyLayout* layout = nullptr)
        : window(machine.model->settings(), layout) {
        window.showAndRaise();
    }

    template <typename T> T& find(const char* name) {
        T* widget = window.findChild<T*>(QString::fromLatin1(name));
        // A function that returns a reference cannot use the ASSERT macros and has nothing to
        // return here, so a wrong name records a failure and stops the whole test program.
        if (!widget) {
            ADD_FAILURE() << "no " << name;
            std::abort();
        }
        return *widget;
    }
    // Index 0 is General, 1 Shortcut and 2 Refresh. Controls on the later two need their tab open
    // before a test clicks them or asks whether they are visible.
    void showTab(int index) {
        window.tabs().setCurrentIndex(index);
        testing::settle();
    }
    TarnwickViewModel& model() { return *machine.model; }
    // A fresh view model over the preferences written so far.
    std::unique_ptr<TarnwickViewModel> reloaded() {
        // Flushed first, so that a change made just before is already written when the second view
        // model reads the preferences.
        model().settings().flushPreferences();
        return std::make_unique<TarnwickViewModel>(machine.dependencies());
    }

    // Must stay above the window: members are built in this order and destroyed in reverse, so the
    // settings exist before the window binds to them and are still there when it goes.
    testing::MenuMachine machine;
    SettingsWindow window;
};

// The build stands in brackets only if it is present, not empty and different from the version:
// 1.2 with build 45 gives "v1.2 (45)", 1.2 with build 1.2 just "v1.2". A missing version becomes a
// dash, and a build is still shown after it.
TEST(SettingsVersion, Texts) {
    using Text = std::optional<std::string>;
    struct Case {
        Text shortVersion, build;
        const char* shown;
    };
    const std::vector<Case> cases{
        {"1.2", "45", "v1.2 (45)"},
        {"1.2", "1.2", "v1.2"},
        {"1.2", "", "v1.2"},
        {"1.2", std::nullopt, "v1.2"},
        {std::nullopt, "45", "v\u2014 (45)"},
        {std::nullopt, std::nullopt, "v\u2014"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(versionLabel(c.shortVersion, c.build), c.shown)
            << c.shortVersion.value_or("missing") << " / " << c.build.value_or("missing");
}

// The label rounds to the nearest whole second, 2.4 to "2s" and 2.6 to "3s", and does not stop at
// the slider's end: 30 stays "30s".
TEST(SettingsInterval, Labels) {
    const std::vector<std::pair<double, const char*>> cases{{1, "1s"},   {2, "2s"},   {10, "10s"},
                                                            {2.4, "2s"}, {2.6, "3s"}, {30, "30s"}};
    for (const auto& [seconds, shown] : cases)
        EXPECT_EQ(intervalLabel(seconds), shown) << seconds;
}

TEST(SettingsWindow, FrameAndTabs) {
    SettingsFixture f;
    EXPECT_EQ(f.window.windowTitle(), "Tarnwick Settings");
    EXPECT_EQ(f.window.size(), QSize(420, 360));
    // Equal limits mean that the user cannot resize the window.
    EXPECT_EQ(f.window.minimumSize(), f.window.maximumSize());
    const QStringList labels{"General", "Shortcut", "Refresh"};
    ASSERT_EQ(f.window.tabs().count(), labels.size());
    for (int i = 0; i < labels.size(); ++i)
        EXPECT_EQ(f.window.tabs().tabText(i), labels[i]);
    EXPECT_EQ(f.window.tabs().currentIndex(), 0);
    EXPECT_EQ(f.find<QLabel>("versionValue").text(), QString::fromStdString(programVersionLabel()));
    EXPECT_TRUE(f.find<QLabel>("versionValue").text().startsWith("v"));
}

TEST(SettingsWindow, GeneralTogglesFollowAndWriteTheViewModel) {
    // Pointers to the getter and setter let one loop body check every toggle of the page; a new
    // toggle needs only a row in the table.
    struct Case {
        const char* toggle;
        bool (Settings::*get)() const;
        void (Settings::*set)(bool);
    };
    const std::vector<Case> cases{
        {"launchAtLoginToggle", &Settings::launchAtLogin, &Settings::setLaunchAtLogin},
        {"showAllToggle", &Settings::showAll, &Settings::setShowAll},
        {"closeAfterActionToggle", &Settings::closePopoverAfterAction,
         &Settings::setClosePopoverAfterAction},
        {"stopWatcherToggle", &Settings::stopWatcherOnKill, &Settings::setStopWatcherOnKill},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toggle);
        SettingsFixture f;
        auto& toggle = f.find<QCheckBox>(c.toggle);
        EXPECT_EQ(toggle.accessibleName(), toggle.text());
        // Read rather than assumed, so the same steps work for toggles that start on and for those
        // that start off.
        const bool initial = (f.model().settings().*c.get)();
        EXPECT_EQ(toggle.isChecked(), initial);

        QTest::mouseClick(&toggle, Qt::LeftButton);
        EXPECT_EQ((f.model().settings().*c.get)(), !initial);
        // After a reload the clicked value is expected back for the stored preferences. Launch at
        // login returns to its initial value instead, although the click did change the running
        // view model.
        EXPECT_EQ((f.reloaded()->settings().*c.get)(),
                  c.toggle == std::string("launchAtLoginToggle")
                      ? initial // the login item is the record
                      : !initial);

        (f.model().settings().*c.set)(initial);
        // The other direction: a value set from code, with no click, must move the check box.
        EXPECT_EQ(toggle.isChecked(), initial);
    }
}

TEST(SettingsWindow, LaunchAtLoginGoesToTheLoginItem) {
    SettingsFixture f;
    QTest::mouseClick(&f.find<QCheckBox>("launchAtLoginToggle"), Qt::LeftButton);
    QTest::mouseClick(&f.find<QCheckBox>("launchAtLoginToggle"), Qt::LeftButton);
    // The other toggles of the page leave the login item alone.
    QTest::mouseClick(&f.find<QCheckBox>("showAllToggle"), Qt::LeftButton);
    QTest::mouseClick(&f.find<QCheckBox>("closeAfterActionToggle"), Qt::LeftButton);
    // The whole list is compared, so the two clicks must give on and then off, in that order, and
    // a further call caused by another toggle would fail the test.
    EXPECT_EQ(f.machine.loginItem->calls, (std::vector<bool>{true, false}));
}

TEST(SettingsWindow, ShortcutRowIsDisabledWhileTheShortcutIsOff) {
    SettingsFixture f;
    f.showTab(1);
    auto& toggle = f.find<QCheckBox>("hotKeyEnabledToggle");
    auto& recorder = f.find<HotKeyRecorder>("hotKeyRecorder");
    auto& reset = f.find<QPushButton>("resetShortcutButton");
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_TRUE(recorder.isEnabled());

    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_FALSE(f.model().settings().hotKeyEnabled());
    EXPECT_FALSE(f.reloaded()->settings().hotKeyEnabled());
    EXPECT_FALSE(recorder.isEnabled());
    EXPECT_FALSE(reset.isEnabled());
    // Set up only after the shortcut was switched off, so it counts nothing but what the clicks on
    // the disabled controls cause.
    QSignalSpy configChanges(&f.model().settings(), &Settings::hotKeyConfigChanged);
    QTest::mouseClick(&recorder, Qt::LeftButton);
    QTest::mouseClick(&reset, Qt::LeftButton);
    EXPECT_FALSE(f.model().settings().isRecordingHotKey());
    EXPECT_TRUE(configChanges.isEmpty());

    // Turned back on by the shell or by the toggle itself, which stays usable.
    f.model().settings().setHotKeyEnabled(true);
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_TRUE(recorder.isEnabled());
    // A registration that fails turns the preference off again, and the toggle with it.
    f.model().settings().setHotKeyEnabled(false);
    EXPECT_FALSE(toggle.isChecked());
    // The toggle must not be disabled along with the row it governs, or the user could not switch
    // the shortcut back on here.
    EXPECT_TRUE(toggle.isEnabled());
}

TEST(SettingsWindow, TheShortcutTabSaysWhyTheShortcutDoesNotWork) {
    using Problem = HotKeyStatus::Problem;
    const struct {
        Problem problem;
        bool enabled;
        QString note; // empty: none shown
        // Whether the recorder and the reset button can be used. This does not simply follow the
        // switch: with a taken shortcut the switch is off but the row stays open, since recording
        // another is the way out, while a refused one leaves the row disabled.
        bool rowUsable;
    } cases[] = {
        {Problem::none, true, {}, true},
        {Problem::unavailable, true,
         "This desktop offers programs no global shortcut: bind the command \"tarnwick toggle\" "
         "to a key in its keyboard settings instead.",
         true},
        {Problem::taken, false,
         "Alt+Super+P is taken by another program. Record another shortcut to use instead.", true},
        {Problem::refused, false,
         "The desktop turned the shortcut down. Record another, or bind the command "
         "\"tarnwick toggle\" in its keyboard settings.",
         false},
    };
    // Declared outside the loop so that it outlives every fixture that is given its address.
    const testing::UsKeyLayout us;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.problem));
        SettingsFixture f(&us);
        f.showTab(1);
        // As the shell reports a registration: the status first, then the switch.
        f.model().settings().setHotKeyStatus({c.problem, {}});
        f.model().settings().setHotKeyEnabled(c.enabled);
        auto& note = f.find<QLabel>("shortcutNote");
        // With no problem the note is hidden and its text and accessible name are empty too, so no
        // old reason is left behind for a screen reader.
        EXPECT_EQ(note.isVisible(), !c.note.isEmpty());
        EXPECT_EQ(note.text(), c.note);
        EXPECT_EQ(note.accessibleName(), c.note);
        EXPECT_EQ(f.find<HotKeyRecorder>("hotKeyRecorder").isEnabled(), c.rowUsable);
        EXPECT_EQ(f.find<QPushButton>("resetShortcutButton").isEnabled(), c.rowUsable);
        EXPECT_EQ(f.find<QCheckBox>("hotKeyEnabledToggle").isChecked(), c.enabled);
    }
}

// Starts from the state a taken shortcut leaves, with the switch off and the recorder usable. One
// recorded combination must then store the new shortcut, turn the switch on and remove the note,
// with no click on the toggle.
TEST(SettingsWindow, RecordingAnotherShortcutAfterATakenOneTurnsTheShortcutBackOn) {
    SettingsFixture f;
    f.showTab(1);
    f.model().settings().setHotKeyStatus({HotKeyStatus::Problem::taken, {}});
    f.model().settings().setHotKeyEnabled(false);
    auto& recorder = f.find<HotKeyRecorder>("hotKeyRecorder");
    QTest::mouseClick(&recorder, Qt::LeftButton);
    // The key press below would prove nothing if the click had not started a recording.
    ASSERT_TRUE(f.model().settings().isRecordingHotKey());
    QTest::keyClick(&recorder, Qt::Key_F5, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(f.model().settings().isRecordingHotKey());
    // Ctrl+Alt+F5 is stored as key code 96 for F5, with Alt kept as the option flag.
    const HotKeyConfig recorded{96, HotKeyConfig::control | HotKeyConfig::option};
    EXPECT_EQ(f.model().settings().hotKeyConfig(), recorded);
    EXPECT_TRUE(f.model().settings().hotKeyEnabled());
    EXPECT_TRUE(f.reloaded()->settings().hotKeyEnabled());
    EXPECT_EQ(f.reloaded()->settings().hotKeyConfig(), recorded);
    EXPECT_TRUE(f.find<QCheckBox>("hotKeyEnabledToggle").isChecked());
    // The shortcut tab is still open, so an invisible note has really been hidden and is not just
    // on a page out of sight.
    EXPECT_FALSE(f.find<QLabel>("shortcutNote").isVisible()) << "the old reason is gone";

    // Reset does the same; the default itself is kept, taken or not.
    f.model().settings().setHotKeyStatus({HotKeyStatus::Problem::taken, {}});
    f.model().settings().setHotKeyEnabled(false);
    QTest::mouseClick(&f.find<QPushButton>("resetShortcutButton"), Qt::LeftButton);
    EXPECT_EQ(f.model().settings().hotKeyConfig(), defaultShortcut);
    EXPECT_TRUE(f.model().settings().hotKeyEnabled());
}

TEST(SettingsWindow, TheRecorderShowsTheTriggerTheDesktopAssigned) {
    SettingsFixture f;
    f.showTab(1);
    auto& recorder = f.find<HotKeyRecorder>("hotKeyRecorder");
    // A trigger text reported by the desktop replaces the one made from the stored combination and
    // is shown word for word, Meta before Ctrl as it came.
    f.model().settings().setHotKeyStatus({HotKeyStatus::Problem::none, "Meta+Ctrl+K"});
    EXPECT_EQ(recorder.text(), "Meta+Ctrl+K");
    EXPECT_EQ(recorder.accessibleName(), "Meta+Ctrl+K");
    // A new combination is shown as chosen until the desktop answers for it.
    f.model().settings().setHotKeyConfig(HotKeyConfig{96, HotKeyConfig::control});
    EXPECT_EQ(recorder.text(), "Ctrl+F5");
}

TEST(SettingsWindow, ResetStoresTheDefaultEvenWhenItIsCurrent) {
    // The first round resets from another shortcut. The second resets from the default itself,
    // where the value does not change and the button must still announce and store it.
    for (const HotKeyConfig current : {HotKeyConfig{40, 0x1800}, defaultShortcut}) {
        SCOPED_TRACE(current.keyCode);
        SettingsFixture f;
        f.showTab(1);
        f.model().settings().setHotKeyConfig(current);
        // Created after the shortcut is set, so that the one signal expected comes from the reset
        // and not from the preparation.
        QSignalSpy configChanges(&f.model().settings(), &Settings::hotKeyConfigChanged);
        QTest::mouseClick(&f.find<QPushButton>("resetShortcutButton"), Qt::LeftButton);
        EXPECT_EQ(configChanges.size(), 1);
        EXPECT_EQ(f.reloaded()->settings().hotKeyConfig(), defaultShortcut);
        // The fixture has no layout here, so the expected text is made without one as well.
        EXPECT_EQ(f.find<HotKeyRecorder>("hotKeyRecorder").text(),
                  QString::fromStdString(displayString(defaultShortcut, nullptr)));
    }
}

// Both ways out must end the recording. No key was pressed, so the shortcut has to be the default
// as before.
TEST(SettingsWindow, LeavingTheTabOrClosingEndsRecording) {
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed" : "other tab");
        SettingsFixture f;
        f.showTab(1);
        QTest::mouseClick(&f.find<HotKeyRecorder>("hotKeyRecorder"), Qt::LeftButton);
        ASSERT_TRUE(f.model().settings().isRecordingHotKey());
        if (close)
            f.window.close();
        else
            f.showTab(0);
        EXPECT_FALSE(f.model().settings().isRecordingHotKey());
        EXPECT_EQ(f.model().settings().hotKeyConfig(), defaultShortcut);
    }
}

TEST(SettingsWindow, IntervalSliderAndLabel) {
    SettingsFixture f;
    f.showTab(2);
    auto& slider = f.find<QSlider>("intervalSlider");
    auto& label = f.find<QLabel>("intervalValue");
    EXPECT_EQ(slider.minimum(), 1);
    EXPECT_EQ(slider.maximum(), 10);
    EXPECT_EQ(slider.singleStep(), 1);
    EXPECT_EQ(label.text(), "2s");
    EXPECT_EQ(slider.value(), 2);

    struct Case {
        const char* name;
        std::function<void(QSlider&)> move;
        double seconds;
    };
    // The cases share one slider and each starts where the one before ended, so their order
    // matters: from 2 seconds to 10, still 10 at the stop, down to 1, then one step up to 2.
    const std::vector<Case> cases{
        {"to the right end", [](QSlider& s) { QTest::keyClick(&s, Qt::Key_End); }, 10},
        {"past the right end", [](QSlider& s) { QTest::keyClick(&s, Qt::Key_Right); }, 10},
        {"to the left end", [](QSlider& s) { QTest::keyClick(&s, Qt::Key_Home); }, 1},
        {"one step", [](QSlider& s) { QTest::keyClick(&s, Qt::Key_Right); }, 2},
    };
    slider.setFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.move(slider);
        EXPECT_EQ(f.model().settings().metricsInterval(), c.seconds);
        EXPECT_EQ(label.text().toStdString(), intervalLabel(c.seconds));
        // Each move must also reach the stored preferences, not just the running view model.
        EXPECT_EQ(f.reloaded()->settings().metricsInterval(), c.seconds);
    }

    // The label shows the property whatever it is; the slider stops at its end.
    f.model().settings().setMetricsInterval(30);
    EXPECT_EQ(label.text(), "30s");
    EXPECT_EQ(slider.value(), 10);
    // The slider stood at 2 and is moved to its end, 10, by this update. If that move were written
    // back as though the user had made it, the interval would drop from 30 to 10.
    EXPECT_EQ(f.model().settings().metricsInterval(), 30);
}

} // namespace
} // namespace tarnwick::ui
