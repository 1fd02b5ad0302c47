// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SaveAndInstall.h"

#include "files/ExportDatabase.h"
#include "platform/PathText.h"
#include "platform/ProgramSettings.h"
#include "store/Document.h"
#include "widgets/MessageBox.h"

#include <QProcess>
#include <QString>

namespace corvane {

bool StartInstallTool(const QString &toolPath, const QString &pdbFilePath)
{
    QProcess process;
    process.setProgram(toolPath);
    // No shell and no quoting of our own: blanks and shell characters in the
    // file's path reach the tool as part of its one argument.
#ifdef Q_OS_WIN
    process.setNativeArguments(pdbFilePath);
#else
    process.setArguments({pdbFilePath});
#endif
    return process.startDetached();
}

void SaveAndInstall(Document &doc, const ProgramSettings &settings)
{
    const QString toolPath = PathFromBytes(settings.installToolPath);
    if (WithoutTrailingBlanks(toolPath).isEmpty()) {
        ShowMessage(QString(), MsgIcon::None,
                    QStringLiteral("Please enter location of instapp.exe in Setup."), MsgOk, MsgOk);
        return;
    }
    if (!ExportDatabase(doc, false))
        return;
    // A tool that cannot be started is not reported; the file stays saved.
    StartInstallTool(toolPath, PathFromBytes(doc.pdbFileName()));
}

} // namespace corvane
