/*
 * Checks the arithmetic that puts a tray panel beside its icon, on plain rectangles and without
 * opening a window. The usual path is to pick the screen holding the icon or the pointer, take an
 * anchor (an edge and a coordinate on it) from the icon and that screen, and turn anchor and
 * content size into a frame. An open panel takes a second path, which also weighs its current
 * frame and the pointer. Expected values are written y down and flipped like the inputs, so both
 * sides of a comparison are in the same y-up coordinates.
 */
#include "app/tray/PanelPlacement.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tarnwick::tray {

// It stands outside the unnamed namespace so that GoogleTest finds it by argument-dependent lookup
// and prints readable rectangles. The printed y is the y-up one: down(726, 28, 470, 300) shows as
// (726, -328, 470 x 300).
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}

namespace {

// The cases are written as Qt gives its rectangles (y down, top left corner), which is how a
// reader pictures a screen; the arithmetic runs on their y-up images.
Rect down(double x, double y, double width, double height) {
    // Flipping negates the bottom edge, because a y-up rectangle starts at its lowest point:
    // down(0, 30, 1920, 1050) ends at 1080 and so gets y = -1080, with its top at -30.
    return flipped(Rect{x, y, width, height});
}

// The frame is the whole monitor and the visible frame is what the bars leave of it. Both are
// expected already flipped; the inset is a plain height measured from the top of the frame.
Screen screen(Rect frame, Rect visible, double safeAreaTopInset = 0) {
    return {frame, visible, safeAreaTopInset};
}

// 1920 x 1080 with a 30-high bar that reserves its strip at the top (as tint2 does).
const Screen kTopBar = screen(down(0, 0, 1920, 1080), down(0, 30, 1920, 1050));
// The visible frame ends at 1050, which leaves the strip from 1050 to 1080 to the bar. The two
// side bars below take 40 in width in the same way.
const Screen kBottomBar = screen(down(0, 0, 1920, 1080), down(0, 0, 1920, 1050));
const Screen kLeftBar = screen(down(0, 0, 1920, 1080), down(40, 0, 1880, 1080));
const Screen kRightBar = screen(down(0, 0, 1920, 1080), down(0, 0, 1880, 1080));
// A second monitor to the right of kTopBar, with its own bar.
const Screen kRightMonitor = screen(down(1920, 0, 1280, 1024), down(1920, 30, 1280, 994));

// As wide as the widest menu, so half of it, 235, is what the centred cases subtract from the
// icon's centre.
const Size kContent{470, 300};

TEST(PanelPlacement, MenuWidthIsTheVisibleWidthLess24WithinOneAnd470) {
    // The pairs sit on both sides of each limit: 494 - 24 is exactly 470 and 493 gives 469, while
    // 25 gives 1 and 20 would give -4 but is raised to 1. Without a screen the width is the full
    // 470.
    const std::vector<std::pair<std::optional<double>, double>> cases{
        {1000, 470}, {494, 470}, {493, 469}, {300, 276}, {25, 1}, {20, 1}, {std::nullopt, 470},
    };
    for (const auto& [visibleWidth, expected] : cases) {
        std::optional<Screen> s;
        if (visibleWidth)
            s = screen(down(0, 0, *visibleWidth, 800), down(0, 0, *visibleWidth, 800));
        // The -1 only labels the case without a screen in a failure message.
        EXPECT_EQ(menuWidth(s), expected) << visibleWidth.value_or(-1);
    }
}

TEST(PanelPlacement, TheScreenIsTheOneHoldingTheIconsCentreElseTheFirst) {
    const std::vector<Screen> screens{kTopBar, kRightMonitor};
    // Only the centre counts: 3000 + 11 = 3011 lies on the right monitor, which spans 1920 to
    // 3200. In the next line the icon's right edge touches 1920, but its centre at 1909 is still
    // on the left one.
    EXPECT_EQ(screenForButton(screens, down(3000, 4, 22, 22))->frame, kRightMonitor.frame);
    EXPECT_EQ(screenForButton(screens, down(1898, 4, 22, 22))->frame, kTopBar.frame);
    // The centre on the shared edge belongs to the right-hand screen only.
    EXPECT_EQ(screenForButton(screens, down(1909, 4, 22, 22))->frame, kRightMonitor.frame);
    // The centre is at y = 1061, past the 1024 of the right monitor, and x = 2511 is past the left
    // one. The fallback is the first screen in the list, so the order of the list matters.
    EXPECT_EQ(screenForButton(screens, down(2500, 1050, 22, 22))->frame, kTopBar.frame)
        << "below the shorter monitor is on no screen: the primary answers";
    EXPECT_FALSE(screenForButton({}, down(0, 0, 22, 22)));
}

// Distance to the screen's edges alone would give wrong answers in the corners. The icon at 1898
// on the top bar touches the right edge and is 4 from the top, yet the answer is top because it
// lies in the bar's strip.
TEST(PanelPlacement, TheEdgeIsTheNearestOfAllFourAndABarsStripCounts) {
    struct Case {
        std::string name;
        Screen screen;
        Rect icon;
        TrayEdge edge;
    };
    // With nothing reserved there is no strip to go by, so these cases rest on the distances
    // alone.
    const Screen noStruts = screen(down(0, 0, 1920, 1080), down(0, 0, 1920, 1080));
    const std::vector<Case> cases{
        {"top bar", kTopBar, down(950, 4, 22, 22), TrayEdge::top},
        {"top bar, far right corner", kTopBar, down(1898, 4, 22, 22), TrayEdge::top},
        {"top bar, far left corner", kTopBar, down(0, 4, 22, 22), TrayEdge::top},
        {"bottom bar", kBottomBar, down(1800, 1054, 22, 22), TrayEdge::bottom},
        {"bottom bar, far left corner", kBottomBar, down(0, 1054, 22, 22), TrayEdge::bottom},
        {"left bar", kLeftBar, down(9, 500, 22, 22), TrayEdge::left},
        {"left bar, at the bottom", kLeftBar, down(9, 1050, 22, 22), TrayEdge::left},
        {"right bar", kRightBar, down(1889, 500, 22, 22), TrayEdge::right},
        {"no struts, top", noStruts, down(900, 2, 22, 22), TrayEdge::top},
        {"no struts, bottom", noStruts, down(900, 1056, 22, 22), TrayEdge::bottom},
        {"no struts, left", noStruts, down(2, 500, 22, 22), TrayEdge::left},
        {"no struts, right", noStruts, down(1896, 500, 22, 22), TrayEdge::right},
        {"no struts, a corner tie goes to the top", noStruts, down(0, 0, 22, 22), TrayEdge::top},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trayEdge(c.icon, c.screen), c.edge) << c.name;
}

// One placement from icon to frame. An empty frame means that no panel can be shown, which differs
// from a panel cut down to a height of 1.
struct FrameCase {
    std::string name;
    std::vector<Screen> screens;
    Rect icon;
    Size content;
    std::optional<Rect> frame;
};

// Places each panel as on opening, with an anchor freshly taken from the same icon and screen. A
// case without a screen ends this helper at once, so the cases after it are not checked.
void expectFrames(const std::vector<FrameCase>& cases) {
    for (const auto& c : cases) {
        const auto s = screenForButton(c.screens, c.icon);
        ASSERT_TRUE(s) << c.name;
        EXPECT_EQ(panelFrame(c.icon, *s, panelAnchor(c.icon, s), c.content), c.frame) << c.name;
    }
}

// For the first case the icon's centre is 950 + 11 = 961, so x = 961 - 235 = 726, and its bottom
// at 26 plus 2 gives 28. At the right end x is held at 1920 - 12 - 470 = 1438. The height may
// reach down to 1080 - 12 = 1068, which leaves 1068 - 28 = 1040 for tall content.
TEST(PanelPlacement, HangsTwoBelowTheIconCentredAndTwelveInsideTheVisibleFrame) {
    // Its visible frame ends at 30, so 12 inside that is 18, already above the panel's top at 28.
    // The height then falls back to 1.
    const Screen tinyVisible = screen(down(0, 0, 1920, 1080), down(0, 0, 1920, 30));
    // The inset of 40 reaches below the icon's bottom at 26, so the panel starts at 40 + 2 = 42.
    const Screen notch = screen(down(0, 0, 1920, 1080), down(0, 30, 1920, 1050), 40);
    expectFrames({
        {"top, centred", {kTopBar}, down(950, 4, 22, 22), kContent, down(726, 28, 470, 300)},
        {"right end: right edge 12 inside",
         {kTopBar},
         down(1890, 4, 22, 22),
         kContent,
         down(1438, 28, 470, 300)},
        {"left end: left edge 12 inside",
         {kTopBar},
         down(4, 4, 22, 22),
         kContent,
         down(12, 28, 470, 300)},
        {"taller than the room: cut to it, top unmoved",
         {kTopBar},
         down(950, 4, 22, 22),
         {470, 2000},
         down(726, 28, 470, 1040)},
        {"no room at all: one point high",
         {tinyVisible},
         down(950, 4, 22, 22),
         kContent,
         down(726, 28, 470, 1)},
        {"safe area lower than the icon: 2 below the safe area",
         {notch},
         down(950, 4, 22, 22),
         kContent,
         down(726, 42, 470, 300)},
        {"a narrow screen: as wide as the inset visible frame",
         {screen(down(0, 0, 300, 600), down(0, 30, 300, 570))},
         down(150, 4, 22, 22),
         kContent,
         down(12, 28, 276, 300)},
        {"nothing to show", {kTopBar}, down(950, 4, 22, 22), {470, 0}, std::nullopt},
        {"a visible frame too narrow for the insets",
         {screen(down(0, 0, 20, 600), down(0, 30, 20, 570))},
         down(0, 4, 20, 22),
         kContent,
         std::nullopt},
    });
}

// On a bottom bar the panel's lower edge is fixed at 1054 - 2 = 1052, so a height of 300 starts at
// 752, and tall content grows up to 12. Beside a left bar x is 9 + 22 + 2 = 33 and y is 511 - 150
// = 361. The low icon would give 911, so the panel is held at 1068 - 300 = 768.
TEST(PanelPlacement, MirrorsForABarAtTheBottomOrAtEitherSide) {
    expectFrames({
        {"bottom: stands 2 above the icon",
         {kBottomBar},
         down(1800, 1054, 22, 22),
         kContent,
         down(1438, 752, 470, 300)},
        {"bottom, taller than the room: cut, bottom unmoved",
         {kBottomBar},
         down(1800, 1054, 22, 22),
         {470, 2000},
         down(1438, 12, 470, 1040)},
        {"bottom, left end",
         {kBottomBar},
         down(2, 1054, 22, 22),
         kContent,
         down(12, 752, 470, 300)},
        {"left bar: 2 right of the icon, centred on it",
         {kLeftBar},
         down(9, 500, 22, 22),
         kContent,
         down(33, 361, 470, 300)},
        {"left bar, icon low: kept 12 above the bottom",
         {kLeftBar},
         down(9, 1050, 22, 22),
         kContent,
         down(33, 768, 470, 300)},
        {"right bar: 2 left of the icon",
         {kRightBar},
         down(1889, 500, 22, 22),
         kContent,
         down(1417, 361, 470, 300)},
    });
}

// A panel above a bottom bar normally changes height at its top, which would pull the header away
// from a pointer resting on it. So with the pointer nearer the top, the top is held and the bottom
// moves, as long as the bottom does not pass the anchor at 1052.
TEST(PanelPlacement, OnABottomBarTheEdgeNearerThePointerStaysWhileOpen) {
    const Rect icon = down(1800, 1054, 22, 22);
    const PanelAnchor anchor = panelAnchor(icon, kBottomBar);
    const Rect standing = down(1438, 752, 470, 300); // on the anchor, 2 above the icon
    // Shrinking from 300 to 229 with the top held at 752 leaves the bottom at 981, which is 71
    // above the anchor.
    const Rect floating = down(1438, 752, 470, 229); // left standing by a shrink at its header
    const Point header = flipped(Point{1500, 770});
    const Point footer = flipped(Point{1500, 1040});
    struct Case {
        const char* name;
        Screen screen;
        Rect current;
        Point pointer;
        double contentHeight;
        Rect expected;
    };
    // For a height of 371 the held top would put the bottom at 752 + 371 = 1123, 71 past the
    // anchor, so the top rises to 681. With the pointer at the footer or outside, the bottom stays
    // at 1052 and the top becomes 1052 - 229 = 823.
    const std::vector<Case> cases{
        {"pointer at the header, shorter: the header stays", kBottomBar, standing, header, 229,
         floating},
        {"pointer at the header, taller again: back on the anchor", kBottomBar, floating, header,
         300, standing},
        {"pointer at the header, taller than the anchor allows: it moves by the excess only",
         kBottomBar, standing, header, 371, down(1438, 681, 470, 371)},
        {"pointer at the footer: the bottom stays on the anchor", kBottomBar, standing, footer, 229,
         down(1438, 823, 470, 229)},
        {"pointer outside the panel: as when opening", kBottomBar, standing,
         flipped(Point{200, 200}), 229, down(1438, 823, 470, 229)},
        {"top bar, pointer at the footer: hangs from its top as ever", kTopBar,
         down(1438, 28, 470, 300), flipped(Point{1500, 320}), 229, down(1438, 28, 470, 229)},
    };
    for (const auto& c : cases) {
        // The top bar case needs an icon and an anchor of its own; the others share the anchor
        // taken once from the bottom bar, as a panel that stays open does.
        const Rect button =
            c.screen.visibleFrame == kTopBar.visibleFrame ? down(1800, 4, 22, 22) : icon;
        const PanelAnchor a =
            c.screen.visibleFrame == kTopBar.visibleFrame ? panelAnchor(button, c.screen) : anchor;
        EXPECT_EQ(openPanelFrame(button, c.screen, a, {470, c.contentHeight}, c.current, c.pointer),
                  c.expected)
            << c.name;
    }
}

// The insets are measured from the icon's own monitor: its right end gives 3200 - 12 - 470 = 2718
// and its left end 1920 + 12 = 1932, not 12.
TEST(PanelPlacement, TwoScreensSideBySideKeepThePanelOnTheIconsScreen) {
    expectFrames({
        {"right monitor, centred",
         {kTopBar, kRightMonitor},
         down(2500, 4, 22, 22),
         kContent,
         down(2276, 28, 470, 300)},
        {"right monitor, right end",
         {kTopBar, kRightMonitor},
         down(3170, 4, 22, 22),
         kContent,
         down(2718, 28, 470, 300)},
        {"left monitor, right end: does not spill over",
         {kTopBar, kRightMonitor},
         down(1898, 4, 22, 22),
         kContent,
         down(1438, 28, 470, 300)},
        {"right monitor, left end: 12 inside its own frame",
         {kTopBar, kRightMonitor},
         down(1922, 4, 22, 22),
         kContent,
         down(1932, 28, 470, 300)},
    });
}

// The pointer is turned into a small button rectangle and then placed like an icon. A click at y =
// 15 on the bar gives a top of 30 + 2 = 32, below the whole bar, while a pointer at 200 gives 203.
TEST(PanelPlacement, WithoutIconGeometryThePanelHangsFromThePointer) {
    struct Case {
        std::string name;
        Point pointer; // y down
        Rect frame;
    };
    const std::vector<Case> cases{
        {"clicked on the bar: clears it", {1000, 15}, down(765, 32, 470, 300)},
        {"chosen from the icon's menu below the bar", {1000, 200}, down(765, 203, 470, 300)},
        {"near the right end", {1915, 15}, down(1438, 32, 470, 300)},
    };
    for (const auto& c : cases) {
        const Point pointer = flipped(c.pointer);
        const auto s = screenAt({kTopBar}, pointer);
        const Rect button = pointerButton(pointer, s);
        EXPECT_EQ(panelFrame(button, *s, panelAnchor(button, s), kContent), c.frame) << c.name;
    }
    const Rect bottom = pointerButton(flipped(Point{1000, 1065}), kBottomBar);
    EXPECT_EQ(trayEdge(bottom, kBottomBar), TrayEdge::bottom);
    // No stored anchor is passed, so the frame is worked out from the button: its bottom is 748 +
    // 300 = 1048, 2 above the bar's strip.
    EXPECT_EQ(panelFrame(bottom, kBottomBar, std::nullopt, kContent), down(765, 748, 470, 300));
}

TEST(PanelPlacement, AStoredAnchorHoldsTheTopWhateverTheButton) {
    const PanelAnchor anchor = panelAnchor(down(950, 4, 22, 22), kTopBar);
    // The coordinate is y up, so 28 below the top of the screen is -28. Reusing it with a height
    // of 120 keeps the top at 28.
    EXPECT_EQ(anchor, (PanelAnchor{TrayEdge::top, -28}));
    EXPECT_EQ(panelFrame(down(950, 4, 22, 22), kTopBar, anchor, {470, 120}),
              down(726, 28, 470, 120));
    // Without a screen the edge is top and the coordinate is -2, not the -28 that the same icon
    // gets on a screen.
    EXPECT_EQ(panelAnchor(down(950, 4, 22, 22), std::nullopt), (PanelAnchor{TrayEdge::top, -2}));
}

// The sign of the coordinate depends on the edge: a top anchor is y up (-28), while a bottom
// anchor is mirrored and so positive, 1054 - 2 = 1052. Without a screen there is no site at all,
// unlike the bare anchor, which still has a value.
TEST(PanelPlacement, ASiteIsTheScreenHoldingTheIconAndTheAnchorThere) {
    struct Case {
        std::string name;
        std::vector<Screen> screens;
        Rect icon;
        std::optional<PanelSite> site;
    };
    const std::vector<Case> cases{
        {"top bar",
         {kTopBar, kRightMonitor},
         down(950, 4, 22, 22),
         PanelSite{down(950, 4, 22, 22), kTopBar, {TrayEdge::top, -28}}},
        {"the second monitor's bar",
         {kTopBar, kRightMonitor},
         down(2500, 4, 22, 22),
         PanelSite{down(2500, 4, 22, 22), kRightMonitor, {TrayEdge::top, -28}}},
        {"bottom bar",
         {kBottomBar},
         down(950, 1054, 22, 22),
         PanelSite{down(950, 1054, 22, 22), kBottomBar, {TrayEdge::bottom, 1052}}},
        {"no screen", {}, down(950, 4, 22, 22), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(panelSite(c.icon, c.screens), c.site) << c.name;
}

TEST(PanelPlacement, FlippingBetweenQtAndPlacementCoordinatesIsItsOwnInverse) {
    const Rect qt{10, 30, 1920, 1050};
    // The new y is -(30 + 1050) = -1080; x and the size stay. A point has no height, so only its
    // sign changes.
    EXPECT_EQ(flipped(qt), (Rect{10, -1080, 1920, 1050}));
    EXPECT_EQ(flipped(flipped(qt)), qt);
    EXPECT_EQ(flipped(Point{5, 7}), (Point{5, -7}));
}

} // namespace
} // namespace tarnwick::tray
