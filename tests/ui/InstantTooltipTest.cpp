/*
 * Drives the hover hint of a small button with synthetic pointer events and real waiting, and
 * checks when it shows, how it looks, where it sits and that it goes away with its control. A
 * typical test attaches a hint, enters the control, waits for isShowing() and then inspects the
 * hint's own window. Short hovers depend on the machine keeping time, so they are measured, and a
 * run that took too long is thrown away instead of failing. The compositing choice is set through
 * a static call and outlives the test that makes it.
 */
#include "ui/style/InstantTooltip.hpp"

#include "ui/style/HintBubble.hpp"

#include "tests/ui/PointerEvents.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tarnwick::ui {
namespace {

using testing::hover;

// Generous for a loaded machine; a wait that succeeds ends as soon as it does.
constexpr int kWaitMs = 10'000;

// A small window with a narrow control and a neighbour beside it.
struct Window {
    // The root widget owns both buttons, so the pointers need no cleanup. The move leaves screen
    // space above and to the left of the control for hints that reach there.
    Window() {
        auto* layout = new QHBoxLayout(&root);
        control = new QPushButton("x", &root);
        control->setFixedSize(20, 20);
        neighbour = new QPushButton("neighbour", &root);
        layout->addWidget(control);
        layout->addWidget(neighbour);
        root.move(300, 300);
        root.show();
    }
    QWidget root;
    QPushButton* control;
    QPushButton* neighbour;
};

bool showsWithin(const InstantTooltip& tip, int ms) {
    // Runs the event loop until the hint shows, and answers false only when the time is up.
    return QTest::qWaitFor([&] { return tip.isShowing(); }, ms);
}

// Hovers for about `ms`, then leaves; answers whether the hint showed meanwhile, or nothing
// when the loop overslept the delay (a loaded machine), which makes the run say nothing.
std::optional<bool> hoverBriefly(QWidget& control, const InstantTooltip& tip, int ms) {
    // Started before the pointer enters and read after it leaves, so the measured time covers the
    // whole hover.
    QElapsedTimer clock;
    clock.start();
    hover(control, true);
    QTest::qWait(ms);
    // Read before leaving, because leaving hides the hint at once and the answer would be lost.
    const bool shown = tip.isShowing();
    hover(control, false);
    // The margin of 5 ms also drops runs that came so close to the delay that the hint might
    // rightly have appeared.
    if (clock.elapsed() >= InstantTooltip::delayMs - 5) return std::nullopt;
    return shown;
}

TEST(InstantTooltip, ShortHoverShowsNothing) {
    Window window;
    auto* tip = InstantTooltip::attach(window.control, "Rescan ports", Qt::AlignBottom, 24);
    int conclusive = 0;
    // Ends after three conclusive hovers, or after ten tries on a machine that keeps oversleeping.
    for (int attempt = 0; attempt < 10 && conclusive < 3; ++attempt) {
        const auto shown = hoverBriefly(*window.control, *tip, 100);
        if (!shown) continue;
        ++conclusive;
        EXPECT_FALSE(*shown);
        // The cancelled wait must not show it later either.
        QTest::qWait(InstantTooltip::delayMs + 50);
        EXPECT_FALSE(tip->isShowing());
    }
    // With no conclusive hover nothing was checked, so the test reports a skip and not a pass.
    if (conclusive == 0) GTEST_SKIP() << "the event loop never woke within the delay";
}

TEST(InstantTooltip, ShowsAfterTheDelayAndHidesAtOnce) {
    Window window;
    auto* tip = InstantTooltip::attach(window.control, "Rescan ports", Qt::AlignBottom, 24);
    QElapsedTimer clock;
    clock.start();
    hover(*window.control, true);
    // No event loop has run since the pointer entered, so a hint visible here would have skipped
    // its wait.
    EXPECT_FALSE(tip->isShowing());
    ASSERT_TRUE(showsWithin(*tip, kWaitMs));
    // Only the lower bound is checked closely; how late the hint may come is limited by kWaitMs
    // alone, which a slow machine can meet.
    EXPECT_GE(clock.elapsed(), InstantTooltip::delayMs);
    ASSERT_NE(tip->hint(), nullptr);
    EXPECT_TRUE(tip->hint()->isVisible());

    hover(*window.control, false);
    EXPECT_FALSE(tip->isShowing()); // without running the event loop

    // A click hides it too, and it stays hidden until the pointer comes back.
    hover(*window.control, true);
    ASSERT_TRUE(showsWithin(*tip, kWaitMs));
    QTest::mousePress(window.control, Qt::LeftButton);
    EXPECT_FALSE(tip->isShowing());
    QTest::mouseRelease(window.control, Qt::LeftButton);
    // Twice the delay, so a wait that the press or release had wrongly started again would have
    // run out by the check.
    QTest::qWait(2 * InstantTooltip::delayMs);
    EXPECT_FALSE(tip->isShowing());
}

TEST(InstantTooltip, ReEnteringRestartsTheWait) {
    Window window;
    auto* tip = InstantTooltip::attach(window.control, "Search processes", Qt::AlignBottom, 24);
    for (int attempt = 0; attempt < 10; ++attempt) {
        // Tests whether there is an answer at all, not whether the hint showed: an inconclusive
        // hover is tried again.
        if (!hoverBriefly(*window.control, *tip, 100)) continue;
        // Started after the first hover is over. Had the wait merely gone on, the 100 ms already
        // spent would count and the hint would come that much too early.
        QElapsedTimer sinceReEntry;
        sinceReEntry.start();
        hover(*window.control, true);
        ASSERT_TRUE(showsWithin(*tip, kWaitMs));
        EXPECT_GE(sinceReEntry.elapsed(), InstantTooltip::delayMs);
        return;
    }
    GTEST_SKIP() << "the event loop never woke within the delay";
}

TEST(InstantTooltip, SpeaksInTheSystemFontAndActiveColoursWhateverTheControl) {
    Window window;
    // Differs from the expected hint in family, weight and size (12 pixels against 11), so a font
    // inherited from the control would fail one of the checks.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setWeight(QFont::DemiBold);
    mono.setPixelSize(12);
    struct Case {
        const char* name;
        QFont font;
        bool enabled;
    };
    const std::vector<Case> cases{
        {"bold monospace port", mono, true},
        {"disabled kill all", QApplication::font(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.control->setFont(c.font);
        window.control->setEnabled(c.enabled);
        // On the second pass the control already has a hint, and attaching again updates that one.
        auto* tip = InstantTooltip::attach(window.control, "Listening port", Qt::AlignBottom, 24);
        hover(*window.control, true);
        ASSERT_TRUE(showsWithin(*tip, kWaitMs));
        const auto* hint = static_cast<HintBubble*>(tip->hint());
        EXPECT_EQ(hint->font().family(), QApplication::font().family());
        EXPECT_EQ(hint->font().weight(), QApplication::font().weight());
        EXPECT_FALSE(hint->font().fixedPitch());
        EXPECT_EQ(hint->font().pixelSize(), 11);
        // The active group is named outright, because a disabled control would otherwise answer
        // with its greyed colour.
        EXPECT_EQ(hint->textColor(),
                  window.control->palette().color(QPalette::Active, QPalette::WindowText));
        hover(*window.control, false);
    }
}

TEST(InstantTooltip, HintIsTransparentToInputAndTakesNoRoom) {
    Window window;
    auto* tip = InstantTooltip::attach(window.control, "Open the iTerm2 tab running this app",
                                       Qt::AlignBottom | Qt::AlignLeading, 24);
    // Taken before the hint shows, to prove afterwards that the layout did not shift.
    const QRect neighbourBefore = window.neighbour->geometry();
    hover(*window.control, true);
    ASSERT_TRUE(showsWithin(*tip, kWaitMs));
    QWidget* hint = tip->hint();

    EXPECT_TRUE(hint->isWindow());
    EXPECT_TRUE(hint->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(hint->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(hint->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(hint->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(hint->isActiveWindow());
    // Wider than its control, reaching over the neighbour, which keeps its place.
    EXPECT_GT(hint->width(), window.control->width() * 3);
    EXPECT_EQ(window.neighbour->geometry(), neighbourBefore);
    EXPECT_EQ(window.control->accessibleDescription(), "Open the iTerm2 tab running this app");
    hover(*window.control, false);
}

TEST(InstantTooltip, BlendsOnlyWhereACompositorRuns) {
    for (const bool compositing : {true, false}) {
        // Chosen before the hint is attached and shown, so the bubble is built for this mode.
        InstantTooltip::setDesktopCompositing(compositing);
        Window window;
        auto* tip = InstantTooltip::attach(window.control, "Uptime", Qt::AlignBottom, 24);
        hover(*window.control, true);
        ASSERT_TRUE(showsWithin(*tip, kWaitMs));
        const auto* hint = static_cast<HintBubble*>(tip->hint());
        EXPECT_EQ(hint->testAttribute(Qt::WA_TranslucentBackground), compositing);
        // Unblended, the window is cut to the rounded bubble: no black corners, no shadow.
        EXPECT_EQ(hint->mask().isEmpty(), compositing);
        // Blended, the window is larger than the bubble to leave room for the shadow; unblended,
        // the two rectangles are the same.
        EXPECT_EQ(hint->bubbleRect() == hint->rect(), !compositing);
        hover(*window.control, false);
    }
    // The setting is static and would carry over into later tests, so it is left at false.
    InstantTooltip::setDesktopCompositing(false);
}

TEST(InstantTooltip, PlacedByAlignmentAndOffset) {
    struct Case {
        Qt::Alignment alignment;
        double offset;
    };
    const std::vector<Case> cases{
        {Qt::AlignBottom | Qt::AlignTrailing, 24},
        {Qt::AlignBottom | Qt::AlignLeading, 24},
        {Qt::AlignBottom, 24},
        {Qt::AlignTop | Qt::AlignTrailing, -24},
    };
    for (const auto& c : cases) {
        Window window;
        window.control->setFixedSize(40, 20);
        auto* tip = InstantTooltip::attach(window.control, "Kill visible dev ports only",
                                           c.alignment, c.offset);
        hover(*window.control, true);
        ASSERT_TRUE(showsWithin(*tip, kWaitMs));
        // In screen coordinates, since the hint is a window of its own and its position is given
        // in them.
        const QRect control(window.control->mapToGlobal(QPoint(0, 0)), window.control->size());
        // The bubble without its shadow's room.
        const auto* hint = static_cast<HintBubble*>(tip->hint());
        // The bubble's rectangle is relative to the hint's window; adding the window's position
        // makes it comparable with the control's.
        const QRect bubble = hint->bubbleRect().translated(hint->pos());
        const int offset = static_cast<int>(c.offset);
        // Trailing and leading line up one edge exactly. Centring allows one pixel, because the
        // centre of a rectangle with an even width is rounded to a whole pixel.
        if (c.alignment & Qt::AlignTrailing)
            EXPECT_EQ(bubble.right(), control.right());
        else if (c.alignment & Qt::AlignLeading)
            EXPECT_EQ(bubble.left(), control.left());
        else
            EXPECT_LE(std::abs(bubble.center().x() - control.center().x()), 1);
        // The offset runs between like edges, bottom to bottom or top to top. With 24 the bubble's
        // bottom lies 24 pixels under the control's bottom; with -24 its top lies 24 pixels over
        // the control's top.
        if (c.alignment & Qt::AlignBottom) {
            EXPECT_EQ(bubble.bottom(), control.bottom() + offset);
            EXPECT_GT(bubble.bottom(), control.bottom()); // below the control
        } else {
            EXPECT_EQ(bubble.top(), control.top() + offset);
            EXPECT_LT(bubble.top(), control.top()); // above it
        }
        hover(*window.control, false);
    }
}

TEST(InstantTooltip, FollowsItsTarget) {
    Window window;
    auto* tip = InstantTooltip::attach(window.control, "CPU usage", Qt::AlignBottom, 24);
    EXPECT_EQ(InstantTooltip::of(window.control), tip);
    EXPECT_EQ(InstantTooltip::of(window.neighbour), nullptr);
    // Attaching again updates the one hint.
    EXPECT_EQ(InstantTooltip::attach(window.control, "Memory (RSS)", Qt::AlignBottom, 24), tip);
    EXPECT_EQ(tip->text(), "Memory (RSS)");

    hover(*window.control, true);
    ASSERT_TRUE(showsWithin(*tip, kWaitMs));
    window.control->hide(); // a hidden control leaves no hint behind
    EXPECT_FALSE(tip->isShowing());

    window.control->show();
    hover(*window.control, true);
    ASSERT_TRUE(showsWithin(*tip, kWaitMs));
    // A QPointer turns null when its widget is destroyed, where a plain pointer would dangle and
    // could not be tested.
    QPointer<QWidget> hint = tip->hint();
    delete window.control; // takes its hint along
    window.control = nullptr;
    QTest::qWait(0);
    // Deferred deletions are delivered by hand, so a hint released with deleteLater is gone before
    // the check whatever the wait above has processed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(hint.isNull());
}

} // namespace
} // namespace tarnwick::ui
