// Renders the panel in its main states, light and dark, into the build folder as
// menu-<state>-<scheme>.png for a person to look at, and checks that each scheme really
// reached every part: the panel's background and its text follow the palette.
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

QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x26, 0x26, 0x28));
    p.setColor(QPalette::WindowText, QColor(0xec, 0xec, 0xec));
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x20));
    p.setColor(QPalette::Text, QColor(0xec, 0xec, 0xec));
    p.setColor(QPalette::Button, QColor(0x33, 0x33, 0x36));
    p.setColor(QPalette::ButtonText, QColor(0xec, 0xec, 0xec));
    p.setColor(QPalette::Highlight, QColor(0x3d, 0x8b, 0xfd));
    p.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
    p.setColor(QPalette::PlaceholderText, QColor(0x8a, 0x8a, 0x8e));
    return p;
}

QPalette lightPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0xf4, 0xf4, 0xf5));
    p.setColor(QPalette::WindowText, QColor(0x1d, 0x1d, 0x1f));
    p.setColor(QPalette::Base, QColor(0xff, 0xff, 0xff));
    p.setColor(QPalette::Text, QColor(0x1d, 0x1d, 0x1f));
    p.setColor(QPalette::Button, QColor(0xe8, 0xe8, 0xea));
    p.setColor(QPalette::ButtonText, QColor(0x1d, 0x1d, 0x1f));
    p.setColor(QPalette::Highlight, QColor(0x0a, 0x64, 0xd8));
    p.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
    return p;
}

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
        {"idle", [](MenuFixture& m) { m.model().setProcesses(sampleRows(4)); }},
        {"search-no-match",
         [](MenuFixture& m) {
             m.model().setProcesses(sampleRows(4));
             QTest::mouseClick(&m.find<HoverButton>("searchButton"), Qt::LeftButton);
             QTest::keyClicks(&m.find<QLineEdit>("searchField"), "nothing-here");
         }},
        {"empty", [](MenuFixture&) {}},
        {"kill-all-confirmation",
         [](MenuFixture& m) {
             m.model().setProcesses(sampleRows(4));
             m.model().setIsConfirmingKillAll(true);
         }},
        {"keyboard-hints",
         [](MenuFixture& m) {
             m.model().setProcesses(sampleRows(5));
             m.model().beginKeyboardNavigation();
             m.model().moveSelection(1);
         }},
        {"scrolled",
         [](MenuFixture& m) {
             m.model().setProcesses(sampleRows(12));
             RowStack& stack = m.content().list().rows();
             stack.setScrollOffset(stack.verticalScrollBar()->maximum() / 2);
         }},
    };
    for (const bool dark : {false, true}) {
        for (const auto& snapshot : snapshots) {
            SCOPED_TRACE(std::string(snapshot.name) + (dark ? " dark" : " light"));
            MenuFixture menu;
            menu.chrome.setPalette(dark ? darkPalette() : lightPalette());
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
            const QString path =
                QString("%1/menu-%2-%3.png")
                    .arg(TARNWICK_BINARY_DIR, snapshot.name, dark ? "dark" : "light");
            EXPECT_TRUE(image.save(path)) << path.toStdString();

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
