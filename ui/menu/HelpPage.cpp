#include "ui/menu/HelpPage.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace tarnwick::ui {

QString helpPageAddress() {
    // The tray runs from the build folder's app/ or the package's libexec/tarnwick/.
    QString page("/usr/share/tarnwick/help/index.html");
    for (const char* up : {"/../share", "/../../share"}) {
        const QString beside = QDir::cleanPath(QCoreApplication::applicationDirPath() + up +
                                               "/tarnwick/help/index.html");
        if (QFileInfo(beside).isFile()) {
            page = beside;
            break;
        }
    }
    QUrl url = QUrl::fromLocalFile(page);
    url.setQuery("help=1");
    return url.toString(QUrl::FullyEncoded);
}

} // namespace tarnwick::ui
