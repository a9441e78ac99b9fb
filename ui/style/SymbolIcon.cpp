/*
 * Turns a symbol name and a tint into a pixmap or a scalable icon. symbolIcon() wraps both in an
 * engine that renders on demand through symbolPixmap(). That function looks in the application's
 * QPixmapCache first; on a miss glyph() supplies the shape, from the icon theme or the bundled
 * SVG, and the tint replaces its colour. Callers give logical sizes, while glyph() and the cache
 * key work in device pixels.
 */
#include "ui/style/SymbolIcon.hpp"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cmath>

namespace tarnwick::ui {

namespace {

// The freedesktop names that draw the same thing; "" where no common theme has one.
const QHash<QString, QString>& themeNames() {
    static const QHash<QString, QString> names{
        {"arrow.clockwise", "view-refresh-symbolic"},
        {"magnifyingglass", "edit-find-symbolic"},
        {"xmark.circle.fill", "edit-clear-symbolic"},
        {"gearshape", "emblem-system-symbolic"},
        {"questionmark.circle", ""},
        {"xmark.octagon", "process-stop-symbolic"},
        {"xmark", "window-close-symbolic"},
        {"powerplug", ""},
        {"powerplug.fill", ""},
        {"terminal", "utilities-terminal-symbolic"},
        {"chevron.left.forwardslash.chevron.right", ""},
        {"questionmark.square.dashed", "dialog-question-symbolic"},
        {"clock", "preferences-system-time-symbolic"},
        {"cpu", ""},
        {"memorychip", ""},
        {"bolt.fill", ""},
        {"arrow.up.forward.app", ""},
        {"chevron.right", "go-next-symbolic"},
    };
    return names;
}

// The glyph's alpha at `pixels`, black where it is drawn; null when nothing draws the name.
QImage glyph(const QString& systemName, int pixels) {
    // A name missing from the table gives an empty string too, and so goes straight to the SVG.
    const QString themeName = themeNames().value(systemName);
    if (!themeName.isEmpty()) {
        const QIcon themed = QIcon::fromTheme(themeName);
        // fromTheme falls back to shorter names ("edit-find" for "edit-find-symbolic"),
        // whose full-colour art would tint into a blot: only the exact name will do.
        if (!themed.isNull() && themed.name() == themeName)
            return themed.pixmap(QSize(pixels, pixels), 1.0)
                .toImage()
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    QSvgRenderer renderer(QStringLiteral(":/tarnwick/icons/%1.svg").arg(systemName));
    if (!renderer.isValid()) return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without the clearing they would show around the glyph.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    return image;
}

// Renders at whatever size and scale the icon is asked for, so it stays sharp everywhere.
class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QString systemName, QColor tint)
        : systemName_(std::move(systemName)), tint_(std::move(tint)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const int side = std::min(rect.width(), rect.height());
        painter->drawPixmap(QRect(rect.center() - QPoint(side / 2, side / 2), QSize(side, side)),
                            symbolPixmap(systemName_, tint_, side, scale));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // QIcon asks with the size in device pixels.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal scale) override {
        // symbolPixmap() multiplies by the scale again, so it is divided out here: 32 device
        // pixels at scale 2 ask for 16 logical ones.
        const int logical =
            static_cast<int>(std::lround(std::min(size.width(), size.height()) / scale));
        return symbolPixmap(systemName_, tint_, logical, scale);
    }
    QIconEngine* clone() const override { return new SymbolIconEngine(systemName_, tint_); }
    QString key() const override { return QStringLiteral("tarnwick-symbol"); }
    QString iconName() override { return systemName_; }

private:
    QString systemName_;
    QColor tint_;
};

} // namespace

QIcon symbolIcon(const QString& systemName, const QColor& tint) {
    // QIcon takes ownership of the engine.
    return QIcon(new SymbolIconEngine(systemName, tint));
}

QPixmap symbolPixmap(const QString& systemName, const QColor& tint, int logicalSize,
                     qreal devicePixelRatio) {
    // 16 at ratio 1.5 gives 24 pixels; at least 1, since a QImage of size 0 would be null and
    // could not be painted.
    const int pixels = std::max(1, static_cast<int>(std::lround(logicalSize * devicePixelRatio)));
    // Whatever changes the result is in the key. The ratio counts besides the pixels: 16 at ratio
    // 2 and 32 at ratio 1 both have 32 pixels but differ in logical size.
    const QString key = QStringLiteral("tarnwick-symbol:%1:%2:%3:%4")
                            .arg(systemName)
                            .arg(tint.rgba(), 0, 16)
                            .arg(pixels)
                            .arg(devicePixelRatio);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        QImage image = glyph(systemName, pixels);
        // A name that nothing draws yields a transparent pixmap of the asked size, cached like the
        // others, so the failed search is not repeated while the entry lasts.
        if (image.isNull()) {
            image = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
        } else {
            QPainter painter(&image);
            // SourceIn keeps the glyph's alpha and takes the tint's colour, scaled by the tint's
            // own alpha. The painter ends with this block, before the image is moved from.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), tint);
        }
        pixmap = QPixmap::fromImage(std::move(image));
        pixmap.setDevicePixelRatio(devicePixelRatio);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

} // namespace tarnwick::ui
