// Renders each tab of the Settings window, light and dark, into the build folder as
// settings-<tab>-<scheme>.png for a person to look at, and checks that each scheme reached the
// window's background and the texts of the tab.
#include "state/HotKeyText.hpp"
#include "state/KeyTable.hpp"
#include "tests/support/PanelPictures.hpp"
#include "tests/support/UsKeyLayout.hpp"
#include "tests/ui/MenuTestSupport.hpp"
#include "ui/settings/HotKeyRecorder.hpp"
#include "ui/settings/SettingsWindow.hpp"

#include <QApplication>
#include <QLabel>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace tarnwick::ui {
namespace {

using UsLayout = testing::UsKeyLayout;

// One look of the window. The name goes into the trace and the picture's file name; the palette is
// both what the window is given and what the checks measure against.
struct Scheme {
    const char* name;
    QPalette palette;
};

TEST(SettingsPictures, EveryTabLightAndDark) {
    const std::vector<Scheme> schemes{{"light", testing::lightPanelPalette()},
                                      {"dark", testing::darkPanelPalette()}};
    // In the order of the window's tabs, because the position in this list is the index that gets
    // selected: index 1 must open the shortcut tab, or its picture would be saved under another
    // tab's name.
    const std::vector<const char*> tabs{"general", "shortcut", "refresh"};
    for (const Scheme& scheme : schemes) {
        // A new machine and window for each scheme, since the end of a pass changes the shortcut's
        // status and switch. The window is declared last and so destroyed first, before the
        // settings and the layout it was given.
        testing::MenuMachine machine;
        const UsLayout layout;
        SettingsWindow window(machine.model->settings(), &layout);
        // Set on the window alone. The checks below read the labels' own palettes, so they also
        // show that the scheme got down to them.
        window.setPalette(scheme.palette);
        window.showAndRaise();
        for (int i = 0; i < int(tabs.size()); ++i) {
            SCOPED_TRACE(std::string(tabs[size_t(i)]) + " " + scheme.name);
            window.tabs().setCurrentIndex(i);
            testing::settle();
            const QImage picture = window.grab().toImage();
            EXPECT_TRUE(testing::savePicture(
                picture, QStringLiteral("settings-%1-%2").arg(tabs[size_t(i)], scheme.name)));
            // The grabbed image is measured in device pixels: at a ratio of 2 it is 840 by 720,
            // which the division brings back to 420 by 360.
            ASSERT_EQ(picture.size() / picture.devicePixelRatio(), QSize(420, 360));
            const QColor corner = picture.pixelColor(2, 2);
            EXPECT_EQ(corner, scheme.palette.color(QPalette::Window));
            // Every visible text of the tab is legible against the window in this scheme.
            const QColor window_ = scheme.palette.color(QPalette::Window);
            // Only the current page is searched. Labels that are hidden for now, such as a
            // shortcut note with nothing to say, are skipped because their colours are not on
            // show.
            for (const QLabel* label : window.tabs().currentWidget()->findChildren<QLabel*>()) {
                if (!label->isVisible()) continue;
                const QColor text = label->palette().color(QPalette::WindowText);
                // Lightness runs from 0 to 1, and the absolute difference serves dark text on
                // light as well as light text on dark.
                EXPECT_GT(std::abs(text.lightnessF() - window_.lightnessF()), 0.3)
                    << label->objectName().toStdString();
            }
        }

        // Recording shows its label in the accent colour.
        window.tabs().setCurrentIndex(1);
        auto* recorder = window.findChild<HotKeyRecorder*>(QStringLiteral("hotKeyRecorder"));
        ASSERT_NE(recorder, nullptr);
        QTest::mouseClick(recorder, Qt::LeftButton);
        testing::settle();
        EXPECT_TRUE(testing::savePicture(window.grab().toImage(),
                                         QStringLiteral("settings-recording-%1").arg(scheme.name)));
        EXPECT_EQ(recorder->palette().color(QPalette::ButtonText),
                  scheme.palette.color(QPalette::Highlight));
        // A second click ends the recording without a key, which must give the text its usual
        // colour back and keeps the recording state out of the pictures that follow.
        QTest::mouseClick(recorder, Qt::LeftButton);
        EXPECT_EQ(recorder->palette().color(QPalette::ButtonText),
                  scheme.palette.color(QPalette::ButtonText));

        // The reasons the shortcut does not work, legible in either scheme.
        for (const auto& [name, problem] :
             {std::pair{"taken", HotKeyStatus::Problem::taken},
              std::pair{"unavailable", HotKeyStatus::Problem::unavailable}}) {
            SCOPED_TRACE(name);
            machine.model->settings().setHotKeyStatus({problem, {}});
            // A taken shortcut is shown switched off, an unavailable one switched on, so the
            // second round also turns on again what the first turned off.
            machine.model->settings().setHotKeyEnabled(problem != HotKeyStatus::Problem::taken);
            testing::settle();
            EXPECT_TRUE(testing::savePicture(
                window.grab().toImage(),
                QStringLiteral("settings-shortcut-%1-%2").arg(name, scheme.name)));
            const auto* note = window.findChild<QLabel*>(QStringLiteral("shortcutNote"));
            // Ends the test here if the note is missing, before the pointer is used.
            ASSERT_NE(note, nullptr);
            EXPECT_TRUE(note->isVisible());
            EXPECT_GT(std::abs(note->palette().color(QPalette::WindowText).lightnessF() -
                               scheme.palette.color(QPalette::Window).lightnessF()),
                      0.3);
        }
    }
}

} // namespace
} // namespace tarnwick::ui
