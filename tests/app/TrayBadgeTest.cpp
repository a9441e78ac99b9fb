/*
 * Checks how the tray shows a count, first as texts, then as a badge drawn on the icon, and last
 * on a SystemTrayStatusItem with its tooltip and menu. The drawing is judged by measuring pixels,
 * not against stored pictures, so it may change as long as it stays large and rich in contrast.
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
        QString title, toolTip, window, badge;
    };
    // Counts below 1 show no number. Above 99 only the badge is shortened: 100 gives "99+" there,
    // while title, tooltip and window title keep the full number.
    const std::vector<Case> cases{
        {-1, "", "Tarnwick", "Tarnwick", ""},
        {0, "", "Tarnwick", "Tarnwick", ""},
        {1, " 1", "Tarnwick\n 1", "Tarnwick (1)", "1"},
        {12, " 12", "Tarnwick\n 12", "Tarnwick (12)", "12"},
        {99, " 99", "Tarnwick\n 99", "Tarnwick (99)", "99"},
        {100, " 100", "Tarnwick\n 100", "Tarnwick (100)", "99+"},
        {1000, " 1000", "Tarnwick\n 1000", "Tarnwick (1000)", "99+"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statusTitle(c.count), c.title) << c.count;
        EXPECT_EQ(trayToolTip(c.count), c.toolTip) << c.count;
        EXPECT_EQ(windowTitle(c.count), c.window) << c.count;
        EXPECT_EQ(badgeText(c.count), c.badge) << c.count;
    }
}

int luminance(QRgb pixel) {
    return qGray(pixel);
}

// Returns the smallest rectangle around the matching pixels. Without a match it is null with
// height 0, so the minimum heights asked for below fail.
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
        // Written to the build folder for a look by eye; no check reads it.
        badge.save(QStringLiteral(TARNWICK_BINARY_DIR "/badge-%1.png").arg(count));
    }

    QImage plain(64, 64, QImage::Format_ARGB32_Premultiplied);
    plain.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is compared.
        QPainter painter(&plain);
        icon.paint(&painter, plain.rect());
    }
    EXPECT_EQ(badgeImage(icon, 0), plain) << "no badge at 0";

    // One, two and three characters, as 1000 is drawn as "99+".
    for (const qsizetype count : {3, 12, 1000}) {
        // Drawn on nothing, so every pixel is the badge's.
        const QImage badge = badgeImage(QIcon(), count).convertToFormat(QImage::Format_ARGB32);
        const QRect pill =
            boundsWhere(badge, badge.rect(), [](QRgb p) { return qAlpha(p) == 255; });
        EXPECT_GE(pill.height(), 38) << count;
        // The last pixel index is 63, so the pill has to reach into the lower right corner.
        EXPECT_GE(pill.right(), 61) << count;
        EXPECT_GE(pill.bottom(), 61) << count;

        // Cuts 6 pixels off each side, so that the pill's edge is not measured as part of the
        // digits.
        const QRect inside = pill.adjusted(6, 6, -6, -6);
        const QRect digits =
            boundsWhere(badge, inside, [](QRgb p) { return luminance(p) < 80 && qAlpha(p) > 0; });
        // At 22 of 64 pixels the digits are still about 7.5 pixels high when the icon is shown at
        // 22.
        EXPECT_GE(digits.height(), 22) << count << ": digits " << digits.height() << " high";
        EXPECT_TRUE(inside.contains(digits)) << count;

        const QImage shown = badge.scaled(22, 22, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Each starts at the wrong extreme, so an image without an opaque pixel fails both checks.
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

TEST(TrayBadge, TheTrayIconNamesTheCountInItsTooltip) {
    SystemTrayStatusItem item;
    EXPECT_EQ(item.icon().toolTip(), "Tarnwick");
    item.setCount(3);
    EXPECT_EQ(item.icon().toolTip(), "Tarnwick\n 3");
    EXPECT_FALSE(item.icon().icon().isNull());
    EXPECT_FALSE(item.geometry()) << "the offscreen platform has no tray to tell";
    const auto actions = item.menu().actions();
    // An assertion, because the lines below index into the list.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), "Open Tarnwick");
    EXPECT_EQ(actions[1]->text(), "Settings...");
    EXPECT_EQ(actions[2]->text(), "Quit");
    QSignalSpy settings(&item, &StatusItem::settingsRequested);
    actions[1]->trigger();
    EXPECT_EQ(settings.count(), 1);
}

} // namespace
} // namespace tarnwick::tray
