/*
 * Checks TextButton as the user meets it: its size and click area, its colours under the pointer,
 * and its focus ring. The widgets are really shown and fed mouse and focus events, and colours and
 * ring are read from grabbed images. Such a comparison needs a reference picture taken before the
 * state changes, so the order of grab, event and grab matters.
 */
#include "ui/style/TextButton.hpp"

#include "tests/ui/PointerEvents.hpp"
#include "ui/style/Palette.hpp"
#include "ui/style/TextWidth.hpp"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tarnwick::ui {
namespace {

using testing::hover;

// A point on the capsule, clear of its rounded corners and of the text.
QColor backgroundAt(TextButton& button) {
    // Sixteen pixels of horizontal padding leave eight on each side of centred text, so x = 3
    // falls on the background, halfway down where the rounding does not reach.
    return button.grab().toImage().pixelColor(3, button.height() / 2);
}

TEST(TextButton, EachLookSizesToItsTextAndTakesClicksAcrossItsRectangle) {
    struct Case {
        TextButton::Look look;
        QSize padding;
    };
    for (const auto& c : std::vector<Case>{{TextButton::Look::plain, {0, 0}},
                                           {TextButton::Look::filled, {16, 6}},
                                           {TextButton::Look::bordered, {16, 6}}}) {
        TextButton button("confirmKillAllButton", "Confirm kill all", c.look);
        EXPECT_EQ(button.objectName(), "confirmKillAllButton");
        EXPECT_EQ(button.accessibleName(), "Confirm kill all");
        const QSize text(textWidth(button.font(), "Confirm kill all"),
                         QFontMetrics(button.font()).height());
        EXPECT_EQ(button.sizeHint(), text + c.padding);

        button.resize(button.sizeHint());
        button.show();
        QSignalSpy clicks(&button, &QAbstractButton::clicked);
        // Opposite corners, the second being the last pixel inside, since width() and height()
        // already lie outside. They count even where a capsule's rounding cuts the corner off.
        for (const QPoint at : {QPoint(0, 0), QPoint(button.width() - 1, button.height() - 1)})
            QTest::mouseClick(&button, Qt::LeftButton, {}, at);
        EXPECT_EQ(clicks.count(), 2);
    }
}

TEST(TextButton, CapsulesLightenOnHoverAndDarkenWhenPressed) {
    const QColor red(0xc4, 0x1e, 0x1e);
    for (const auto look : {TextButton::Look::filled, TextButton::Look::bordered}) {
        TextButton button("confirmKillButton", "Kill", look);
        button.setFillColor(red);
        button.resize(button.sizeHint());
        button.show();
        const QColor idle = backgroundAt(button);
        // Only the filled look is expected to paint the fill colour undiluted; the bordered one is
        // checked by differences alone.
        if (look == TextButton::Look::filled) {
            EXPECT_EQ(idle, red);
        }

        hover(button, true);
        EXPECT_TRUE(button.isHovered());
        const QColor hovered = backgroundAt(button);
        EXPECT_NE(hovered, idle);
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(2, 2));
        // Grabbed between press and release, while the button is down and still hovered, so the
        // pressed look has to win over the hover look.
        const QColor pressed = backgroundAt(button);
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(2, 2));
        // Lighter and darker for the filled look; stronger and strongest for the bordered one,
        // whose text colour tints the window more.
        if (look == TextButton::Look::filled) {
            EXPECT_GT(hovered.lightness(), idle.lightness());
            EXPECT_LT(pressed.lightness(), idle.lightness());
        } else {
            EXPECT_NE(pressed, hovered);
        }
        hover(button, false);
        EXPECT_EQ(backgroundAt(button), idle);
    }
}

TEST(TextButton, PlainLookDrawsOnlyItsTextAndKeepsItOnHover) {
    QWidget window;
    // Makes the window paint its palette colour, which the pixel check below compares against.
    window.setAutoFillBackground(true);
    auto* button = new TextButton("quitButton", "Quit", TextButton::Look::plain, &window);
    button->setTextColor(Palette::of(window).secondary);
    button->resize(button->sizeHint());
    window.resize(100, 40);
    window.show();
    const QImage idle = window.grab().toImage();
    // Above the glyphs, where a capsule would be.
    EXPECT_EQ(idle.pixelColor(button->width() / 2, 0), window.palette().color(QPalette::Window));
    hover(*button, true);
    EXPECT_EQ(window.grab().toImage(), idle);
}

TEST(TextButton, ShowsTheFocusRingOnlyForFocusFromTheKeyboard) {
    QWidget window;
    auto* button = new TextButton("forceKillButton", "Force", TextButton::Look::bordered, &window);
    button->resize(button->sizeHint());
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    // A widget gets the real focus only in an active window; without this the hasFocus checks
    // would fail for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->clearFocus(); // the activation may have handed it the focus
    const QImage unfocused = button->grab().toImage();

    struct Case {
        Qt::FocusReason reason;
        bool ring;
    };
    for (const auto& c : std::vector<Case>{{Qt::TabFocusReason, true},
                                           {Qt::BacktabFocusReason, true},
                                           {Qt::OtherFocusReason, false}}) {
        button->setFocus(c.reason);
        ASSERT_TRUE(button->hasFocus());
        EXPECT_EQ(button->hasKeyboardFocus(), c.ring) << c.reason;
        EXPECT_EQ(button->grab().toImage() != unfocused, c.ring) << c.reason;
        // Drops the focus so that the next setFocus is a real change; on a widget already focused
        // it does nothing and the new reason would be lost.
        button->clearFocus();
        EXPECT_FALSE(button->hasKeyboardFocus());
    }
}

} // namespace
} // namespace tarnwick::ui
