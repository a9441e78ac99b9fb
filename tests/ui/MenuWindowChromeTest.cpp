/*
 * Checks that the chrome reports a new natural size when its content changes, and never the same
 * size twice in a row. Process lists, expanded rows, a search click and a new width go in through
 * the fixture, which records each report and resizes the chrome to it. Expected heights are built
 * up from one earlier report, so a test has to keep its steps in order. Heights arrive through the
 * event loop and are waited for; the width change is checked at once.
 */
#include "tests/support/EventLoopWait.hpp"
#include "tests/ui/MenuFixture.hpp"
#include "ui/menu/EmptyStateView.hpp"
#include "ui/menu/ProcessListView.hpp"
#include "ui/menu/RevealBox.hpp"
#include "ui/menu/RowStack.hpp"
#include "ui/style/HoverButton.hpp"

#include <gtest/gtest.h>

namespace tarnwick::ui {
namespace {

using testing::MenuFixture;
using testing::rows;

constexpr int kExpandedHeight = 150;

// A row of two known heights, 52 closed and 150 open, so the sums below don't depend on fonts.
// Saying no to height-for-width lets the size hint's height stand at any width.
class TallRow : public PortRowView {
public:
    using PortRowView::PortRowView;
    QSize sizeHint() const override { return {0, isExpanded() ? kExpandedHeight : 52}; }
    bool hasHeightForWidth() const override { return false; }
};

// The factory is needed to build the fixture, but the model exists only inside the fixture. It
// therefore captures the caller's pointer by reference and reads it when a row is made; the
// pointer must be set before any rows are published and must outlive the fixture.
RowFactory tallRows(TarnwickViewModel*& model) {
    return [&model](const PortProcess& process, QWidget* parent) {
        return new TallRow(model->navigation(), model->actions(), process, parent);
    };
}

// Each report is new: never the one before it again.
bool noRepeats(const std::vector<QSizeF>& sizes) {
    return std::adjacent_find(sizes.begin(), sizes.end()) == sizes.end();
}

TEST(MenuWindowChrome, ReportsEachNewNaturalSize) {
    TarnwickViewModel* model = nullptr;
    MenuFixture menu(tallRows(model));
    model = &menu.model();
    ASSERT_FALSE(menu.sizes.empty());
    const int empty = menu.reportedHeight();
    EXPECT_EQ(menu.sizes.back().width(), testing::kMenuWidth);
    EXPECT_EQ(menu.chrome.sizeThatFits(testing::kMenuWidth).height(), empty);
    EXPECT_EQ(menu.content().height(), empty);

    // Rows replace the empty state: the list's natural height.
    menu.model().navigation().setProcesses(rows(3));
    // Everything around the list keeps its height, so the empty state's height is swapped for
    // three rows of 52, which is 156.
    const int listed = empty - menu.content().list().emptyState().height() + 3 * 52;
    ASSERT_EVENTUALLY_EQ(menu.reportedHeight(), listed);

    // The same rows again change nothing, and nothing is reported.
    const size_t reports = menu.sizes.size();
    menu.model().navigation().setProcesses(rows(3));
    testing::settle();
    EXPECT_EQ(menu.sizes.size(), reports);

    // An expanded row.
    menu.content().list().rows().rowView(rows(3)[0].id())->setExpanded(true);
    ASSERT_EVENTUALLY_EQ(menu.reportedHeight(), listed - 52 + kExpandedHeight);
    menu.content().list().rows().rowView(rows(3)[0].id())->setExpanded(false);
    ASSERT_EVENTUALLY_EQ(menu.reportedHeight(), listed);

    // The search bar, at the end of its slide.
    QTest::mouseClick(&menu.find<HoverButton>("searchButton"), Qt::LeftButton);
    auto& reveal = menu.find<RevealBox>("searchReveal");
    ASSERT_EVENTUALLY_EQ(reveal.progress(), 1.0);
    ASSERT_EVENTUALLY_EQ(menu.reportedHeight(), listed + reveal.child().sizeHint().height());
    EXPECT_TRUE(noRepeats(menu.sizes));

    // Nine rows scroll in 416.
    menu.model().navigation().setProcesses(rows(40));
    // `listed` already holds three rows, so those 156 come off before the list's limit of 416 goes
    // on: a gain of 260, where 40 unbounded rows would need 2080.
    ASSERT_EVENTUALLY_EQ(menu.reportedHeight(),
                         listed + reveal.child().sizeHint().height() + 416 - 3 * 52);
    EXPECT_EQ(menu.chrome.height(), menu.reportedHeight());
    EXPECT_TRUE(noRepeats(menu.sizes));
}

// With the real rows: opening a row's details makes the panel taller by what they need.
TEST(MenuWindowChrome, GrowsWithARealRowsDetails) {
    MenuFixture menu;
    menu.model().navigation().setProcesses(rows(3));
    RowStack& stack = menu.content().list().rows();
    ASSERT_EVENTUALLY_EQ(stack.height(), 3 * 52);
    const int collapsed = menu.reportedHeight();
    PortRowView* view = stack.rowView(rows(3)[1].id());
    view->setExpanded(true);
    ASSERT_EVENTUALLY(menu.reportedHeight() > collapsed);
    // QRect's bottom() is the last row of pixels inside the rectangle, so the next row starts one
    // below it, with neither gap nor overlap.
    ASSERT_EVENTUALLY_EQ(stack.rowView(rows(3)[2].id())->geometry().top(),
                         view->geometry().bottom() + 1);
    EXPECT_EQ(view->height(), view->sizeHint().height());
    EXPECT_EQ(menu.reportedHeight(), collapsed + view->height() - 52);

    view->setExpanded(false);
    ASSERT_EVENTUALLY_EQ(menu.reportedHeight(), collapsed);
}

TEST(MenuWindowChrome, FollowsANewWidth) {
    MenuFixture menu;
    menu.chrome.setMenuWidth(420);
    EXPECT_EQ(menu.chrome.menuWidth(), 420);
    EXPECT_EQ(menu.sizes.back().width(), 420);
    EXPECT_EQ(menu.content().width(), 420);
    EXPECT_EQ(menu.chrome.sizeThatFits(420), menu.sizes.back());
}

} // namespace
} // namespace tarnwick::ui
