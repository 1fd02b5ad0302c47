/*
 * Finds the manual on disk and hands it to the desktop for viewing. ManualFile returns a path even
 * when nothing exists there, so OpenManual tests the file again and puts that path in its message.
 */
#include "app/Manual.h"

#include "widgets/MessageBox.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace corvane {

QString ManualFile(const QString &programFolder)
{
    const QString installed = QDir::cleanPath(
        QDir(programFolder).absoluteFilePath(QStringLiteral(CORVANE_MANUAL_FROM_BIN)));
    if (QFileInfo(installed).isFile())
        return installed;
#ifdef CORVANE_BUILD_MANUAL
    // Run from the build tree, which has no install prefix around it.
    if (QFileInfo(QStringLiteral(CORVANE_BUILD_MANUAL)).isFile())
        return QStringLiteral(CORVANE_BUILD_MANUAL);
#endif
    return installed;
}

void OpenManual(const QString &manualFile)
{
    const QString shown = QDir::toNativeSeparators(manualFile);
    // A folder of that name fails this test too.
    if (!QFileInfo(manualFile).isFile()) {
        ShowMessage(QStringLiteral("Manual"), MsgIcon::Warning,
                    QStringLiteral("The manual is not installed: there is no file\n%1\n"
                                   "Install Corvane again to bring it back.")
                        .arg(shown),
                    MsgOk, MsgOk);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(manualFile)))
        ShowMessage(QStringLiteral("Manual"), MsgIcon::Warning,
                    QStringLiteral("The desktop has no program to show the manual with.\n"
                                   "Open it in a web browser:\n%1")
                        .arg(shown),
                    MsgOk, MsgOk);
}

} // namespace corvane
