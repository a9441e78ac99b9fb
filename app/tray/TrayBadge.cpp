#include "app/tray/TrayBadge.hpp"

#include "base/AppId.hpp"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace tarnwick::tray {

namespace {

constexpr int kMaximumShown = 99;
// At 64 pixels; other sizes scale them.
constexpr double kPillHeight = 46;
constexpr double kRim = 3;
constexpr double kDigitHeight = 32; // cap height of the digits
constexpr double kDigitPadding = 8; // each side, between the digits and the rim
const QColor kInk(0x1f, 0x23, 0x28);
constexpr int kIconSizes[] = {16, 22, 24, 32, 44, 48, 64};

// A bold font whose digits stand `capHeight` tall, made smaller (never narrowed, which blurs
// the strokes) until `text` fits `maximumWidth`.
QFont digitFont(const QString& text, double capHeight, double maximumWidth) {
    QFont font;
    font.setWeight(QFont::Bold);
    // Digits a little closer than the font sets them: more height for the same width.
    font.setLetterSpacing(QFont::PercentageSpacing, 92);
    font.setPixelSize(100);
    const double perPixel = QFontMetricsF(font).capHeight() / 100;
    for (int pixels = std::max(6, int(std::lround(capHeight / perPixel))); pixels >= 6; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetricsF(font).horizontalAdvance(text) <= maximumWidth) break;
    }
    return font;
}

} // namespace

QString statusTitle(qsizetype count) {
    return count < 1 ? QString() : QStringLiteral(" %1").arg(count);
}

QString trayToolTip(qsizetype count, bool allPorts) {
    const qsizetype n = std::max<qsizetype>(count, 0);
    const QString what =
        allPorts ? (n == 1 ? QStringLiteral("listening port") : QStringLiteral("listening ports"))
                 : (n == 1 ? QStringLiteral("development server")
                           : QStringLiteral("development servers"));
    return QStringLiteral("Tarnwick: %1 %2")
        .arg(n == 0 ? QStringLiteral("no") : QString::number(n), what);
}

QString windowTitle(qsizetype count) {
    return count < 1 ? QStringLiteral("Tarnwick") : QStringLiteral("Tarnwick (%1)").arg(count);
}

QString badgeText(qsizetype count) {
    if (count < 1) return {};
    // 99 shows as "99", 100 as "99+".
    if (count > kMaximumShown) return QStringLiteral("%1+").arg(kMaximumShown);
    return QString::number(count);
}

QIcon appIcon() {
    return QIcon::fromTheme(QString::fromLatin1(appId),
                            QIcon(QStringLiteral(":/tarnwick/icons/tarnwick.svg")));
}

QImage badgeImage(const QIcon& base, qsizetype count, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    base.paint(&painter, image.rect());
    const QString text = badgeText(count);
    if (text.isEmpty()) return image;

    const double scale = size / double(badgeIconSize);
    const double rim = std::max(1.0, std::round(kRim * scale));
    const double pillHeight = std::round(kPillHeight * scale);
    const double inner = size - rim;
    // "99+" at 22 pixels needs all of the pill's width: the padding gives way before the digits.
    const double padding = text.size() > 2
                               ? std::max(0.0, std::floor(kDigitPadding * scale / 2 - 1))
                               : std::max(1.0, std::round(kDigitPadding * scale));
    const QFont font = digitFont(text, kDigitHeight * scale, inner - rim - 2 * padding);
    const QFontMetricsF metrics(font);
    const double advance = metrics.horizontalAdvance(text);
    const double width = std::clamp(std::ceil(advance) + 2 * padding + rim, pillHeight, inner);
    // On whole pixels, the rim's line centred on the pill's edge.
    const QRectF pill(size - rim / 2 - width, size - rim / 2 - pillHeight, width, pillHeight);
    painter.setPen(QPen(kInk, rim));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(pill, pillHeight / 2, pillHeight / 2);

    painter.setFont(font);
    painter.setPen(kInk);
    const QPointF baseline(std::round(pill.center().x() - advance / 2),
                           std::round(pill.center().y() + metrics.capHeight() / 2));
    painter.drawText(baseline, text);
    return image;
}

QIcon badgeIcon(const QIcon& base, qsizetype count) {
    QIcon icon;
    for (const int size : kIconSizes)
        icon.addPixmap(QPixmap::fromImage(badgeImage(base, count, size)));
    return icon;
}

} // namespace tarnwick::tray
