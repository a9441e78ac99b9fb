#include "app/tray/TrayBadge.hpp"

#include "base/AppId.hpp"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tarnwick::tray {

namespace {

constexpr int kMaximumShown = 99;
constexpr double kPillHeight = 46;
constexpr double kRim = 3;
constexpr double kDigitHeight = 32; // cap height of the digits, in icon pixels
const QColor kInk(0x1f, 0x23, 0x28);

// The text as an outline scaled so its digits stand kDigitHeight tall, narrowed when wide.
QPainterPath digitsPath(const QString& text, double maximumWidth) {
    QFont font;
    font.setPixelSize(100);
    font.setWeight(QFont::Bold);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF bounds = path.boundingRect();
    const double scale = std::min(kDigitHeight / bounds.height(), maximumWidth / bounds.width());
    QTransform transform;
    transform.scale(scale, scale);
    transform.translate(-bounds.center().x(), -bounds.center().y());
    return transform.map(path);
}

} // namespace

QString statusTitle(qsizetype count) {
    return count < 1 ? QString() : QStringLiteral(" %1").arg(count);
}

QString trayToolTip(qsizetype count) {
    const QString title = statusTitle(count);
    return title.isEmpty() ? QStringLiteral("Tarnwick") : QStringLiteral("Tarnwick\n") + title;
}

QString windowTitle(qsizetype count) {
    return count < 1 ? QStringLiteral("Tarnwick") : QStringLiteral("Tarnwick (%1)").arg(count);
}

QString badgeText(qsizetype count) {
    if (count < 1) return {};
    if (count > kMaximumShown) return QStringLiteral("%1+").arg(kMaximumShown);
    return QString::number(count);
}

QIcon appIcon() {
    return QIcon::fromTheme(QString::fromLatin1(appId),
                            QIcon(QStringLiteral(":/tarnwick/icons/tarnwick.svg")));
}

QImage badgeImage(const QIcon& base, qsizetype count) {
    QImage image(badgeIconSize, badgeIconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    base.paint(&painter, image.rect());
    const QString text = badgeText(count);
    if (text.isEmpty()) return image;

    const double inner = badgeIconSize - 2 * kRim;
    const QPainterPath digits = digitsPath(text, inner - 10);
    const double width = std::clamp(digits.boundingRect().width() + 16, kPillHeight, inner);
    const QRectF pill(badgeIconSize - kRim / 2 - width, badgeIconSize - kRim / 2 - kPillHeight,
                      width, kPillHeight);
    painter.setPen(QPen(kInk, kRim));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(pill, kPillHeight / 2, kPillHeight / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    painter.drawPath(digits.translated(pill.center()));
    return image;
}

} // namespace tarnwick::tray
