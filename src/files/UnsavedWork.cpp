#include "files/UnsavedWork.h"

#include "listfile/ListFile.h"
#include "platform/PathText.h"
#include "platform/Profile.h"
#include "platform/SettingsKeys.h"
#include "store/DocumentState.h"
#include "widgets/MessageBox.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <utility>

namespace corvane {

QString KeepUnsavedWork(DocumentState &doc)
{
    if (!doc.work.isOpen())
        return QString();
    const QDir folder(QFileInfo(ProfilePath(QString::fromLatin1(kSettingsFile))).absolutePath() +
                      QStringLiteral("/unsaved"));
    if (!folder.mkpath(QStringLiteral(".")))
        return QString();
    // The file's own name, so the person knows it again; the rest is ours.
    QString base = QFileInfo(PathFromBytes(doc.pdbFileName)).completeBaseName();
    if (base.isEmpty())
        base = QStringLiteral("new database");
    const QString path = folder.filePath(base + QStringLiteral(" (unsaved %1).pdb")
                                                    .arg(QDateTime::currentDateTime().toString(
                                                        QStringLiteral("yyyy-MM-dd hhmmss"))));

    const std::string name = std::exchange(doc.pdbFileName, PathToBytes(path));
    // A copy beside the person's file is no save of it.
    const bool modified = doc.modified;
    const EditMarks marks = doc.marks;
    const ExportResult result = SaveListFile(doc, false, {});
    doc.pdbFileName = name;
    doc.modified = modified;
    doc.marks = marks;
    if (!result.written)
        return QString();
    WriteSetting(kUnsavedWorkKey, path);
    return path;
}

void ReportKeptWork()
{
    const QString path = ReadSetting(kUnsavedWorkKey);
    if (path.isEmpty())
        return;
    WriteSetting(kUnsavedWorkKey, QString());
    if (!QFileInfo::exists(path))
        return;
    ShowMessage(QStringLiteral("Unsaved changes kept"), MsgIcon::Warning,
                QStringLiteral("When Corvane last ended, the open database had changes that "
                               "could not be saved. They were written to:\n%1\n"
                               "Open that file to go on with them, then save it where it "
                               "belongs.")
                    .arg(QDir::toNativeSeparators(path)),
                MsgOk, MsgOk);
}

} // namespace corvane
