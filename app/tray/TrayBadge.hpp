#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

// The tray icon with the row count drawn in: trays on Linux show no text beside an icon.
namespace tarnwick::tray {

// The status title: empty below 1, else a space and the count (" 3").
QString statusTitle(qsizetype count);
// "Tarnwick", and the title as a second line when there is one.
QString trayToolTip(qsizetype count);
// The panel's title when it stands as an ordinary window: "Tarnwick", or "Tarnwick (3)".
QString windowTitle(qsizetype count);
// What the badge shows: nothing below 1, the count up to 99, else "99+" (a tray scales the
// icon to about 22 pixels, where a fourth digit is no longer legible).
QString badgeText(qsizetype count);

// The application's icon: the theme's (named after the app id) when installed, else our own SVG.
QIcon appIcon();

inline constexpr int badgeIconSize = 64;

// `base` at 64 x 64 with the badge in its lower right: dark digits on a white pill with a
// dark rim, which reads on light and dark panels alike.
QImage badgeImage(const QIcon& base, qsizetype count);

} // namespace tarnwick::tray
