/*
 * Checks how a HoverButton picks its label opacity from the enabled, pressed and hovered states,
 * fades between those values once shown, and derives its size and click area. The table test
 * covers the rule alone, through a static call. The fade test then drives a real button through
 * the same states with simulated pointer events, and settlesAt runs the event loop until the label
 * lands on the expected value.
 */
#include "ui/style/HoverButton.hpp"
#include "ui/style/FooterLabelStyle.hpp"

#include "tests/ui/PointerEvents.hpp"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace tarnwick::ui {
namespace {

using testing::hover;

// Generous for a loaded machine; a wait that succeeds ends as soon as it does.
constexpr int kWaitMs = 10'000;

// Compares with plain equality, so a fade has to end exactly on its target, not merely near it.
// Returns false once kWaitMs has passed.
bool settlesAt(const HoverButton& button, double opacity) {
    return QTest::qWaitFor([&] { return button.labelOpacity() == opacity; }, kWaitMs);
}

TEST(HoverButton, OpacityTable) {
    struct Case {
        bool enabled, pressed, hovered;
        double opacity;
    };
    // Disabled outranks pressed, and pressed outranks hovered: enabled, pressed and hovered
    // together give 0.4, not 1.0.
    const std::vector<Case> cases{
        {false, false, false, 0.35}, {false, true, false, 0.35}, {false, false, true, 0.35},
        {false, true, true, 0.35},   {true, true, false, 0.4},   {true, true, true, 0.4},
        {true, false, true, 1.0},    {true, false, false, 0.6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HoverButton::targetOpacity(c.enabled, c.pressed, c.hovered), c.opacity)
            << c.enabled << c.pressed << c.hovered;
}

TEST(HoverButton, FadesBetweenStatesAndSettles) {
    HoverButton button("rescanButton", "Rescan ports");
    button.setSymbol("arrow.clockwise", Qt::black);
    button.show();
    EXPECT_EQ(button.labelOpacity(), 0.6);

    hover(button, true);
    EXPECT_TRUE(button.isHovered());
    // The change fades: the first frame has not reached full opacity yet.
    EXPECT_LT(button.labelOpacity(), 1.0);
    EXPECT_TRUE(settlesAt(button, 1.0));

    // The pointer still counts as hovering during the press, so the release returns to 1.0 and not
    // to the resting 0.6.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(settlesAt(button, 0.4));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(settlesAt(button, 1.0));

    button.setEnabled(false);
    EXPECT_TRUE(settlesAt(button, 0.35)); // even while hovered

    button.setEnabled(true);
    hover(button, false);
    EXPECT_FALSE(button.isHovered());
    EXPECT_TRUE(settlesAt(button, 0.6));
}

TEST(HoverButton, HiddenButtonTakesItsOpacityAtOnce) {
    HoverButton button("killAllButton", "Kill all");
    button.setEnabled(false);
    // Read without a wait: a button that was never shown has no fade to run.
    EXPECT_EQ(button.labelOpacity(), 0.35);
}

TEST(HoverButton, WholeRectangleTakesClicks) {
    HoverButton button("settingsButton", "Settings");
    button.setSymbol("gearshape", Qt::black);
    button.setLabelText("Settings");
    button.resize(button.sizeHint() + QSize(20, 10));
    button.show();
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    // The button is larger than its size hint, so these opposite corners lie away from the label.
    // The last pixel inside is at width - 1, height - 1.
    for (const QPoint at : {QPoint(0, 0), QPoint(button.width() - 1, button.height() - 1)})
        QTest::mouseClick(&button, Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(button.objectName(), "settingsButton");
    EXPECT_EQ(button.accessibleName(), "Settings");
}

TEST(HoverButton, SizeFollowsTheLabel) {
    HoverButton button("helpButton", "Need help?");
    button.setSymbol("questionmark.circle", Qt::black);
    button.setIconSize(14);
    EXPECT_EQ(button.sizeHint(), QSize(14, 14));

    button.setLabelText("Need help?");
    applyFooterLabelStyle(button);
    const QFontMetrics metrics(button.font());
    const int text =
        static_cast<int>(std::ceil(QFontMetricsF(button.font()).horizontalAdvance("Need help?")));
    // Icon, a gap of 3, then the text width rounded up: a text of 61.2 would give 14 + 3 + 62 =
    // 79.
    EXPECT_EQ(button.sizeHint().width(), 14 + 3 + text);
    EXPECT_EQ(button.sizeHint().height(), std::max(14, metrics.height()));
}

} // namespace
} // namespace tarnwick::ui
