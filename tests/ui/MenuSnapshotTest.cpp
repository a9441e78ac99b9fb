// Renders the panel in its main states, light and dark, into the build folder as
// menu-<state>-<scheme>.png for a person to look at, and checks that each scheme really
// reached every part: the panel's background and its text follow the palette.
#include "tests/support/PanelPictures.hpp"
#include "tests/ui/MenuFixture.hpp"
#include "ui/menu/ProcessListView.hpp"
#include "ui/menu/RevealBox.hpp"
#include "ui/menu/RowStack.hpp"
#include "ui/style/HoverButton.hpp"

#include <QImage>
#include <QLineEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace tarnwick::ui {
namespace {

using testing::MenuFixture;

std::vector<PortProcess> sampleRows(int count) {
    const std::vector<std::string> names{"storefront", "api-gateway",     "docs-site",
                                         "postgres",   "vite-playground", "auth-service"};
    std::vector<PortProcess> list;
    for (int i = 0; i < count; ++i) {
        PortProcess p =
            testing::row(4100 + i, 3000 + i * 7, names[size_t(i) % names.size()], i % 4 != 3);
        p.startDate = std::chrono::system_clock::now() - std::chrono::minutes(7 + 13 * i);
        p.cpuPercent = 0.4 + 3.1 * i;
        p.memoryBytes = (80ull + 37ull * uint64_t(i)) << 20;
        p.energyImpact = 4.0 + 9.0 * i;
        list.push_back(p);
    }
    return list;
}

struct Snapshot {
    const char* name;
    std::function<void(MenuFixture&)> arrange;
};

TEST(MenuSnapshot, LightAndDark) {
    const std::vector<Snapshot> snapshots{
        {"idle", [](MenuFixture& m) { m.model().navigation().setProcesses(sampleRows(4)); }},
        {"search-no-match",
         [](MenuFixture& m) {
             m.model().navigation().setProcesses(sampleRows(4));
             QTest::mouseClick(&m.find<HoverButton>("searchButton"), Qt::LeftButton);
             QTest::keyClicks(&m.find<QLineEdit>("searchField"), "nothing-here");
         }},
        {"empty", [](MenuFixture&) {}},
        {"kill-all-confirmation",
         [](MenuFixture& m) {
             m.model().navigation().setProcesses(sampleRows(4));
             m.model().navigation().setIsConfirmingKillAll(true);
         }},
        {"keyboard-hints",
         [](MenuFixture& m) {
             m.model().navigation().setProcesses(sampleRows(5));
             m.model().navigation().beginKeyboardNavigation();
             m.model().navigation().moveSelection(1);
         }},
        {"scrolled",
         [](MenuFixture& m) {
             m.model().navigation().setProcesses(sampleRows(12));
             RowStack& stack = m.content().list().rows();
             stack.setScrollOffset(stack.verticalScrollBar()->maximum() / 2);
         }},
    };
    for (const bool dark : {false, true}) {
        for (const auto& snapshot : snapshots) {
            SCOPED_TRACE(std::string(snapshot.name) + (dark ? " dark" : " light"));
            MenuFixture menu;
            menu.chrome.setPalette(dark ? testing::darkPanelPalette()
                                        : testing::lightPanelPalette());
            // The panel owner puts the focus where it wants it on showing; no button holds it.
            if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
            snapshot.arrange(menu);
            // The bars have finished sliding, the buttons fading, and the size reports have
            // settled.
            EXPECT_TRUE(QTest::qWaitFor([&] {
                for (const RevealBox* box : menu.chrome.findChildren<RevealBox*>())
                    if (box->progress() != (box->isRevealed() ? 1.0 : 0.0)) return false;
                for (const HoverButton* b : menu.chrome.findChildren<HoverButton*>())
                    if (b->labelOpacity() !=
                        HoverButton::targetOpacity(b->isEnabled(), b->isDown(), b->isHovered()))
                        return false;
                return true;
            }));
            testing::settle();
            const QImage image = menu.chrome.grab().toImage();
            const QString name = QString("menu-%1-%2").arg(snapshot.name, dark ? "dark" : "light");
            EXPECT_TRUE(testing::savePicture(image, name)) << name.toStdString();

            // The header's empty middle shows the panel background; the title's glyphs the
            // text colour, which stands well apart from it.
            const QColor background = image.pixelColor(image.width() / 2, 3);
            EXPECT_EQ(background.lightnessF() < 0.5, dark);
            double strongest = 0;
            for (int x = 12; x < 90; ++x)
                for (int y = 6; y < 28; ++y)
                    strongest =
                        std::max(strongest, std::abs(double(image.pixelColor(x, y).lightnessF()) -
                                                     background.lightnessF()));
            EXPECT_GT(strongest, 0.5);
        }
    }
}

} // namespace
} // namespace tarnwick::ui
