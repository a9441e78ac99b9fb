/*
 * Builds the help address afresh on each call, from a file test and URL encoding.
 */
#include "ui/menu/HelpPage.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace tarnwick::ui {

QString helpPageAddress() {
    // cleanPath resolves the ".." in the text: /opt/bin leads to
    // /opt/share/tarnwick/help/index.html.
    const QString beside = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                           "/../share/tarnwick/help/index.html");
    const QString page =
        QFileInfo(beside).isFile() ? beside : QString("/usr/share/tarnwick/help/index.html");
    QUrl url = QUrl::fromLocalFile(page);
    url.setQuery("help=1");
    return url.toString(QUrl::FullyEncoded);
}

} // namespace tarnwick::ui
