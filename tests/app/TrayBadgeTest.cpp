/*
 * Checks how a count of servers or ports turns into text and into a drawn badge, and that the tray
 * item puts both to use. The texts are compared against a table, while the drawings are judged by
 * measuring pixels: boundsWhere() finds first the pill and then the digits inside it, and
 * luminance() tells ink from background. The badge is drawn over an empty icon for measuring, so
 * the application's own icon cannot add pixels. The last test goes through SystemTrayStatusItem,
 * covering its tooltip, icon sizes and menu.
 */
#include "app/tray/TrayBadge.hpp"
#include "app/tray/SystemTrayStatusItem.hpp"

#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tarnwick::tray {
namespace {

TEST(TrayBadge, TitleTooltipAndBadgeTextFollowTheCount) {
    struct Case {
        qsizetype count;
        QString title, toolTip, allToolTip, window, badge;
    };
    // The rows sit on the edges: -1 reads like 0, 1 takes the singular, 99 is the last count the
    // badge spells out, and from 100 it shows 99+ while the title, tooltips and window keep the
    // full number.
    const std::vector<Case> cases{
        {-1, "", "Tarnwick: no development servers", "Tarnwick: no listening ports", "Tarnwick",
         ""},
        {0, "", "Tarnwick: no development servers", "Tarnwick: no listening ports", "Tarnwick", ""},
        {1, " 1", "Tarnwick: 1 development server", "Tarnwick: 1 listening port", "Tarnwick (1)",
         "1"},
        {4, " 4", "Tarnwick: 4 development servers", "Tarnwick: 4 listening ports", "Tarnwick (4)",
         "4"},
        {99, " 99", "Tarnwick: 99 development servers", "Tarnwick: 99 listening ports",
         "Tarnwick (99)", "99"},
        {100, " 100", "Tarnwick: 100 development servers", "Tarnwick: 100 listening ports",
         "Tarnwick (100)", "99+"},
        {1000, " 1000", "Tarnwick: 1000 development servers", "Tarnwick: 1000 listening ports",
         "Tarnwick (1000)", "99+"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statusTitle(c.count), c.title) << c.count;
        EXPECT_EQ(trayToolTip(c.count, false), c.toolTip) << c.count;
        EXPECT_EQ(trayToolTip(c.count, true), c.allToolTip) << c.count;
        EXPECT_EQ(windowTitle(c.count), c.window) << c.count;
        EXPECT_EQ(badgeText(c.count), c.badge) << c.count;
    }
}

// qGray ignores alpha, so a fully transparent pixel comes out as 0, as dark as black ink. That is
// why the 64-pixel test also asks for alpha when it looks for digits.
int luminance(QRgb pixel) {
    return qGray(pixel);
}

// Grows a rectangle one matching pixel at a time; matches at (3, 5) and (7, 9) give a 5 x 5
// rectangle whose right is 7 and bottom 9. With no match the result is a null rectangle of height
// 0, which fails the callers' minimum heights.
QRect boundsWhere(const QImage& image, const QRect& within, auto matches) {
    QRect bounds;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (matches(image.pixel(x, y))) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The tray shows the 64-pixel icon at about 22 pixels: the digits must stay large and stand
// out against the pill, and the pill against light and dark panels.
TEST(TrayBadge, TheCountIsDrawnLargeDarkOnAWhitePill) {
    const QIcon icon = appIcon();
    ASSERT_FALSE(icon.isNull());
    for (const qsizetype count : {0, 3, 12, 1000}) {
        const QImage badge = badgeImage(icon, count);
        ASSERT_EQ(badge.size(), QSize(64, 64));
        // Written to the build folder for looking at by eye; the test does not depend on the save
        // succeeding.
        badge.save(QStringLiteral(TARNWICK_BINARY_DIR "/badge-%1.png").arg(count));
    }

    QImage plain(64, 64, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it has to be cleared before the icon is blended
    // onto it.
    plain.fill(Qt::transparent);
    {
        // The block ends the painter before the image is compared. The format matters too, since
        // images of different formats do not compare equal.
        QPainter painter(&plain);
        icon.paint(&painter, plain.rect());
    }
    EXPECT_EQ(badgeImage(icon, 0), plain) << "no badge at 0";

    for (const qsizetype count : {3, 12, 1000}) {
        // Drawn on nothing, so every pixel is the badge's.
        const QImage badge = badgeImage(QIcon(), count).convertToFormat(QImage::Format_ARGB32);
        const QRect pill =
            boundsWhere(badge, badge.rect(), [](QRgb p) { return qAlpha(p) == 255; });
        // The last pixel index is 63, so 61 allows the pill to end at most two pixels short of the
        // right and bottom edges.
        EXPECT_GE(pill.height(), 38) << count;
        EXPECT_GE(pill.right(), 61) << count;
        EXPECT_GE(pill.bottom(), 61) << count;

        // The inset keeps whatever lies along the pill's edge from being taken for digits.
        const QRect inside = pill.adjusted(6, 6, -6, -6);
        const QRect digits =
            boundsWhere(badge, inside, [](QRgb p) { return luminance(p) < 80 && qAlpha(p) > 0; });
        EXPECT_GE(digits.height(), 22) << count << ": digits " << digits.height() << " high";
        EXPECT_TRUE(inside.contains(digits)) << count;

        const QImage shown = badge.scaled(22, 22, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The starting values are the wrong way round on purpose: if no pixel is fully opaque,
        // both checks below fail.
        int darkest = 255, lightest = 0;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x)
                if (qAlpha(shown.pixel(x, y)) == 255) {
                    darkest = std::min(darkest, luminance(shown.pixel(x, y)));
                    lightest = std::max(lightest, luminance(shown.pixel(x, y)));
                }
        EXPECT_LT(darkest, 80) << count;
        EXPECT_GT(lightest, 200) << count;
    }
}

// Drawn at the tray's own size, every count stays dark and sharp: the digits have strokes of
// full ink, not the grey a larger drawing shrunk to 22 pixels leaves, and stand tall enough.
TEST(TrayBadge, EveryCountIsSharpAtEachTraySize) {
    for (const int size : {22, 24, 44, 48}) {
        for (const qsizetype count : {3, 12, 131}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2 px").arg(count).arg(size).toStdString());
            const QImage badge =
                badgeImage(QIcon(), count, size).convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(badge.size(), QSize(size, size));
            badgeImage(appIcon(), count, size)
                .save(
                    QStringLiteral(TARNWICK_BINARY_DIR "/badge-%1-%2px.png").arg(count).arg(size));
            const QRect pill =
                boundsWhere(badge, badge.rect(), [](QRgb p) { return qAlpha(p) == 255; });
            // Gives 1 at 22 and 24 pixels and 2 at 44 and 48, so the search area is inset by 2 or
            // 3 pixels. The fixed 6 used at 64 pixels would eat into digits this small.
            const int rim = std::max(1, size / 21);
            const QRect inside = pill.adjusted(rim + 1, rim + 1, -rim - 1, -rim - 1);
            const QRect digits =
                boundsWhere(badge, inside, [](QRgb p) { return luminance(p) < 128; });
            // At 22 pixels the limit is 6.6, so the digits need 7 rows; at 48 it is 14.4, so they
            // need 15.
            EXPECT_GE(digits.height(), size * 0.3) << "digits " << digits.height() << " high";
            int inked = 0;
            for (int y = digits.top(); y <= digits.bottom(); ++y)
                for (int x = digits.left(); x <= digits.right(); ++x)
                    inked += luminance(badge.pixel(x, y)) < 70;
            // Every glyph has a row or column of pixels at full ink.
            EXPECT_GE(inked, int(badgeText(count).size()) * digits.height() / 2)
                << inked << " pixels at full ink";
        }
    }
}

TEST(TrayBadge, TheTrayIconNamesTheCountInItsTooltip) {
    SystemTrayStatusItem item;
    EXPECT_EQ(item.icon().toolTip(), "Tarnwick: no development servers");
    item.setCount(3, false);
    EXPECT_EQ(item.icon().toolTip(), "Tarnwick: 3 development servers");
    // The same count again with the flag changed, so the wording has to follow the flag alone.
    item.setCount(3, true);
    EXPECT_EQ(item.icon().toolTip(), "Tarnwick: 3 listening ports");
    // Drawn at each size a tray shows, 22 and 24 pixels and their doubles among them.
    const auto sizes = item.icon().icon().availableSizes();
    for (const int size : {22, 24, 44, 48})
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    EXPECT_FALSE(item.icon().icon().isNull());
    EXPECT_FALSE(item.geometry()) << "the offscreen platform has no tray to tell";
    const auto actions = item.menu().actions();
    // Asserted because the lines below index into the list. Separators would be listed as actions
    // too, so the menu has none.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), "Open Tarnwick");
    EXPECT_EQ(actions[1]->text(), "Settings…");
    EXPECT_EQ(actions[2]->text(), "Quit");
    QSignalSpy settings(&item, &StatusItem::settingsRequested);
    actions[1]->trigger();
    EXPECT_EQ(settings.count(), 1);
}

} // namespace
} // namespace tarnwick::tray
