// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/UnsavedWork.h"

#include "format/PdbFormat.h"
#include "platform/AnsiCodec.h"
#include "platform/FileWriter.h"
#include "platform/PathText.h"
#include "platform/Profile.h"
#include "platform/RecentFiles.h"
#include "platform/SettingsKeys.h"
#include "store/Document.h"
#include "widgets/MessageBox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstddef>
#include <utility>

namespace corvane {

namespace {

const QString kCaption = QStringLiteral("Unsaved changes kept");

QString KeptText(const QString &path)
{
    return QStringLiteral("When Corvane last ended, the open database had changes that could "
                          "not be saved. They were written to:\n%1\n"
                          "It is also in File > Recent Files.\n\n"
                          "Open it now to go on with them? Then save it where it belongs.")
        .arg(QDir::toNativeSeparators(path));
}

QString MovedText(const QString &from, const QString &to, int moved, int left)
{
    QString text = moved > 0
                       ? QStringLiteral("Copies of unsaved changes that an earlier version of "
                                        "Corvane kept in %1 are now in %2.")
                             .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to))
                       : QStringLiteral("An earlier version of Corvane kept copies of unsaved "
                                        "changes in %1.")
                             .arg(QDir::toNativeSeparators(from));
    if (left > 0)
        text += QStringLiteral("\n%1 of them could not be moved and are still there.").arg(left);
    return text;
}

// Where an earlier version kept its copies, one for every end.
QString OldFolder()
{
    return QFileInfo(ProfilePath(QString::fromLatin1(kSettingsFile))).absolutePath() +
           QStringLiteral("/unsaved");
}

// The names that version gave its copies; nothing else there is ours.
bool OldCopyName(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^.* \\(unsaved \\d{4}-\\d{2}-\\d{2} \\d{6}\\)\\.pdb$"));
    return pattern.match(name).hasMatch();
}

// A name that the file system takes and the person knows again.
QString FileNameFrom(QString text)
{
    static const QRegularExpression unfit(QStringLiteral("[/\\\\\\x00-\\x1f:*?\"<>|]"));
    text.replace(unfit, QStringLiteral("_"));
    while (text.startsWith(u'.'))
        text.remove(0, 1);
    return text.trimmed();
}

// One name a database: the file's own name, and a mark of its whole path so
// that two files of one name in different folders keep a copy each; a new
// database goes by its name. A copy opened again is written over itself.
QString CopyPath(const Document &doc, const QDir &folder)
{
    const QString file = PathFromBytes(doc.pdbFileName());
    if (!file.isEmpty()) {
        const QFileInfo info(file);
        if (QDir(info.absolutePath()) == folder)
            return info.absoluteFilePath();
        const QByteArray mark = QCryptographicHash::hash(QFile::encodeName(info.absoluteFilePath()),
                                                         QCryptographicHash::Sha1)
                                    .toHex()
                                    .left(8);
        QString base = FileNameFrom(info.completeBaseName());
        if (base.isEmpty())
            base = QStringLiteral("database");
        return folder.filePath(
            QStringLiteral("%1 (unsaved %2).pdb").arg(base, QString::fromLatin1(mark)));
    }
    QString name = FileNameFrom(FromAnsi(RemoveTrailingBlanks(DatabaseName(doc.header()))));
    if (name.isEmpty())
        name = QStringLiteral("new database");
    return folder.filePath(QStringLiteral("%1 (unsaved).pdb").arg(name));
}

// A rename, or across file systems a copy through the writer and then the
// removal of the old file; false leaves the old file where it was.
bool MoveFile(const QString &from, const QString &to)
{
    if (QDir().rename(from, to))
        return true;
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    FileWriter writer;
    if (source.error() != QFileDevice::NoError || !writer.open(PathToBytes(to)) ||
        !writer.write(bytes.constData(), std::size_t(bytes.size())) || !writer.commit())
        return false;
    if (!QFile::remove(from)) {
        QFile::remove(to); // one copy, where it was, rather than two
        return false;
    }
    return true;
}

// Moves what an earlier version kept to the folder of today; a copy whose
// name is taken there, or that cannot be moved, stays where it is and is
// said to be there.
void MoveOldCopies()
{
    QDir old(OldFolder());
    if (!old.exists())
        return;
    const QDir folder(UnsavedWorkFolder());
    int moved = 0;
    int left = 0;
    QString kept = ReadSetting(kUnsavedWorkKey);
    for (const QString &name : old.entryList(QDir::Files | QDir::Hidden)) {
        if (!OldCopyName(name))
            continue;
        const QString target = folder.filePath(name);
        if (folder.mkpath(QStringLiteral(".")) && !QFileInfo::exists(target) &&
            MoveFile(old.filePath(name), target)) {
            ++moved;
            if (QFileInfo(kept) == QFileInfo(old.filePath(name)))
                kept = target;
        } else {
            ++left;
        }
    }
    if (moved + left == 0)
        return;
    if (moved > 0) {
        WriteSetting(kUnsavedWorkKey, kept);
        old.rmdir(QStringLiteral(".")); // only when nothing else is in it
    }
    ShowMessage(kCaption, MsgIcon::Warning,
                MovedText(old.absolutePath(), folder.absolutePath(), moved, left), MsgOk, MsgOk);
}

} // namespace

QString UnsavedWorkFolder()
{
    // Qt names no state location yet; the base directory rules do: a
    // relative XDG_STATE_HOME is to be ignored.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(state + QStringLiteral("/corvane"));
}

QString KeepUnsavedWork(Document &doc)
{
    if (!doc.work().isOpen())
        return QString();
    const QDir folder(UnsavedWorkFolder());
    if (!folder.mkpath(QStringLiteral(".")))
        return QString();
    // Changes of the person's own, as private as the desktop's other state.
    QFile::setPermissions(folder.absolutePath(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString path = CopyPath(doc, folder);

    // A copy beside the person's file is no save of it.
    if (doc.saveCopy(PathToBytes(path)) != SaveOutcome::Saved)
        return QString();
    WriteSetting(kUnsavedWorkKey, path);
    AddRecentFile(path, StartFolder::Leave);
    return path;
}

QString ReportKeptWork()
{
    MoveOldCopies();
    const QString path = ReadSetting(kUnsavedWorkKey);
    if (path.isEmpty())
        return QString();
    WriteSetting(kUnsavedWorkKey, QString());
    if (!QFileInfo::exists(path))
        return QString();
    const MsgButton answer =
        ShowMessage(kCaption, MsgIcon::Question, KeptText(path), MsgYes | MsgNo, MsgYes, MsgNo);
    return answer == MsgYes ? path : QString();
}

} // namespace corvane
