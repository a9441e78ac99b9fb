// The panel's states on a dark palette, which the running tray cannot be given from outside
// (Qt 6.4 takes no dark scheme from a bare X session): the menu content over a fake view model
// on the offscreen platform, grabbed into <build>/screenshots/dark-STATE.png beside the light
// captures of the real tray. Each capture checks that the dark palette reached the panel.
#include "tests/support/PanelPictures.hpp"
#include "tests/ui/MenuFixture.hpp"
#include "tests/ui/PointerEvents.hpp"
#include "ui/menu/RevealBox.hpp"
#include "ui/row/PortRowView.hpp"
#include "ui/style/HoverButton.hpp"

#include <QDir>
#include <QImage>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace tarnwick::testing {
namespace {

// The three servers of the end-to-end captures, a few minutes old.
std::vector<PortProcess> servers() {
    std::vector<PortProcess> list;
    int index = 0;
    for (const char* name : {"storefront-web", "billing-api", "docs-portal"}) {
        PortProcess p = row(4200 + index, 24000 + index, name);
        p.command = "node";
        p.cwd = "/home/dev/projects/" + p.displayName;
        p.startDate = std::chrono::system_clock::now() - std::chrono::minutes(3 + 11 * index);
        p.cpuPercent = 0.3 + 2.2 * index;
        p.memoryBytes = (48ull + 30ull * uint64_t(index)) << 20;
        p.energyImpact = 2.0 + 24.0 * index;
        list.push_back(p);
        ++index;
    }
    return list;
}

ui::PortRowView& rowView(MenuFixture& menu, size_t index) {
    const auto port = servers()[index].port;
    for (auto* view : menu.chrome.findChildren<ui::PortRowView*>())
        if (view->process().port == port) return *view;
    ADD_FAILURE() << "no row for " << port;
    return *menu.chrome.findChild<ui::PortRowView*>();
}

struct State {
    const char* name;
    std::function<void(MenuFixture&)> arrange;
};

TEST(DarkPanelScreenshots, EveryStateOfThePanel) {
    const std::vector<State> states{
        {"idle", [](MenuFixture&) {}},
        {"hovered-row", [](MenuFixture& m) { hover(rowView(m, 0), true); }},
        {"expanded-row", [](MenuFixture& m) { rowView(m, 0).setExpanded(true); }},
        {"kill-confirmation",
         [](MenuFixture& m) {
             ui::PortRowView& row = rowView(m, 1);
             hover(row, true);
             QTest::mouseClick(row.findChild<ui::HoverButton*>("killButton"), Qt::LeftButton);
         }},
        {"search-no-match",
         [](MenuFixture& m) {
             QTest::mouseClick(&m.find<ui::HoverButton>("searchButton"), Qt::LeftButton);
             QTest::keyClicks(&m.find<QLineEdit>("searchField"), "no-such-server");
         }},
        {"empty", [](MenuFixture& m) { m.model().setProcesses({}); }},
        {"keyboard-hints", [](MenuFixture& m) { m.model().beginKeyboardNavigation(); }},
    };
    const QString folder = QStringLiteral(TARNWICK_BINARY_DIR "/screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        MenuFixture menu;
        menu.chrome.setPalette(darkPanelPalette());
        menu.model().setProcesses(servers());
        settle();
        state.arrange(menu);
        // Bars slid in, rows opened, buttons faded, sizes settled.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            for (const auto* box : menu.chrome.findChildren<ui::RevealBox*>())
                if (box->progress() != (box->isRevealed() ? 1.0 : 0.0)) return false;
            for (const auto* b : menu.chrome.findChildren<ui::HoverButton*>())
                if (b->labelOpacity() !=
                    ui::HoverButton::targetOpacity(b->isEnabled(), b->isDown(), b->isHovered()))
                    return false;
            return menu.chrome.size() == menu.chrome.sizeThatFits(kMenuWidth).toSize();
        }));
        settle();
        const QImage image = menu.chrome.grab().toImage();
        EXPECT_TRUE(image.save(folder + "/dark-" + state.name + ".png"));
        // The panel's own background, between the title and the header's buttons.
        EXPECT_LT(image.pixelColor(image.width() / 2, 8).lightnessF(), 0.3);
    }
}

} // namespace
} // namespace tarnwick::testing
