/*
 * Answers a tray host's property reads from the item's current state and hands its clicks on to
 * the item. Icon and tooltip are built anew at each read, so a host learns of a change by reading
 * again after the item's change signal. registerTypes() has to run before these structs cross the
 * bus, as QtDBus cannot marshal a type it does not know. Both stream operators of a struct keep
 * one field order, which is also its wire signature.
 */
#include "app/tray/linux/StatusNotifierAdaptor.hpp"

#include "app/tray/linux/StatusNotifierItem.hpp"

#include <QDBusMetaType>
#include <QtEndian>

namespace tarnwick::tray {

StatusNotifierPixmaps statusNotifierPixmaps(const std::vector<QImage>& images) {
    StatusNotifierPixmaps pixmaps;
    for (const QImage& image : images) {
        const QImage scaled = image.convertToFormat(QImage::Format_ARGB32);
        StatusNotifierPixmap pixmap{scaled.width(), scaled.height(), {}};
        // Four bytes a pixel, so a 22x22 image takes 1936; the loops below fill exactly this many.
        pixmap.bytes.resize(qsizetype(scaled.width()) * scaled.height() * 4);
        auto* out = reinterpret_cast<quint32*>(pixmap.bytes.data());
        for (int y = 0; y < scaled.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(scaled.constScanLine(y));
            // On a little-endian machine the pixel 0x80112233 lies in memory as 33 22 11 80;
            // swapped, it goes out as 80 11 22 33, alpha first.
            for (int x = 0; x < scaled.width(); ++x)
                *out++ = qToBigEndian(line[x]);
        }
        pixmaps.append(pixmap);
    }
    return pixmaps;
}

StatusNotifierAdaptor::StatusNotifierAdaptor(StatusNotifierItem& item)
    : QDBusAbstractAdaptor(&item), item_(item) {}

void StatusNotifierAdaptor::registerTypes() {
    qDBusRegisterMetaType<StatusNotifierPixmap>();
    qDBusRegisterMetaType<StatusNotifierPixmaps>();
    qDBusRegisterMetaType<StatusNotifierToolTip>();
}

QString StatusNotifierAdaptor::status() const {
    return item_.status();
}

StatusNotifierPixmaps StatusNotifierAdaptor::iconPixmap() const {
    return statusNotifierPixmaps(item_.images());
}

StatusNotifierToolTip StatusNotifierAdaptor::toolTip() const {
    const QString text = item_.toolTip();
    // The first line becomes the title and the rest the text: "a\nb\nc" gives "a" and "b\nc", a
    // single line leaves the text empty.
    return {QString(), {}, text.section('\n', 0, 0), text.section('\n', 1)};
}

void StatusNotifierAdaptor::Activate(int x, int y) {
    item_.activate(x, y);
}

void StatusNotifierAdaptor::SecondaryActivate(int x, int y) {
    item_.secondaryActivate(x, y);
}

void StatusNotifierAdaptor::ContextMenu(int x, int y) {
    item_.contextMenu(x, y);
}

void StatusNotifierAdaptor::Scroll(int, const QString&) {}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierPixmap& pixmap) {
    argument.beginStructure();
    // Signature (iiay).
    argument << pixmap.width << pixmap.height << pixmap.bytes;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierPixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.bytes;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& toolTip) {
    argument.beginStructure();
    // Signature (sa(iiay)ss); the pixmaps go through the operator above.
    argument << toolTip.iconName << toolTip.pixmaps << toolTip.title << toolTip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& toolTip) {
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.pixmaps >> toolTip.title >> toolTip.text;
    argument.endStructure();
    return argument;
}

} // namespace tarnwick::tray
