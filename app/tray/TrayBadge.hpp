#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

// The tray icon with the row count drawn in: trays on Linux show no text beside an icon.
namespace tarnwick::tray {

// The status title: empty below 1, else a space and the count (" 3").
QString statusTitle(qsizetype count);
// "Tarnwick: 4 development servers", or "Tarnwick: 4 listening ports" when every listener is
// listed.
QString trayToolTip(qsizetype count, bool allPorts);
// The panel's title when it stands as an ordinary window: "Tarnwick", or "Tarnwick (3)".
QString windowTitle(qsizetype count);
// What the badge shows: nothing below 1, the count up to 99, else "99+" (a tray scales the
// icon to about 22 pixels, where a fourth digit is no longer legible).
QString badgeText(qsizetype count);

// The application's icon: the theme's (named after the app id) when installed, else our own SVG.
QIcon appIcon();

inline constexpr int badgeIconSize = 64;

// `base` at `size` x `size` with the badge in its lower right: dark digits on a white pill with
// a dark rim, which reads on light and dark panels alike. The digits are drawn at the image's
// own size, hinted to its pixels, never shrunk from a larger drawing.
QImage badgeImage(const QIcon& base, qsizetype count, int size = badgeIconSize);
// The badge drawn at each size a tray asks for (22 and 24 pixels, and their doubles at a
// device pixel ratio of 2), so no host has to scale a drawing of another size.
QIcon badgeIcon(const QIcon& base, qsizetype count);

} // namespace tarnwick::tray
