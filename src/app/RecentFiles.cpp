/*
 * Keeps the list of recent files as numbered entries in one section of the settings file. No copy
 * stays in memory between calls: adding or removing a file reads the stored list, changes it and
 * writes it back whole.
 */
#include "app/RecentFiles.h"

#include "platform/Profile.h"

#include <QFileInfo>

namespace corvane {

namespace {

constexpr int kMostRecentFiles = 6;
const QString kSection = QStringLiteral("Recent Files");

QString Key(int index)
{
    return QStringLiteral("File%1").arg(index + 1);
}

void WriteRecentFiles(const QStringList &files)
{
    // Slots past the end of the list are written empty, so nothing lingers from a longer one: with
    // two files, File3 to File6 are emptied.
    for (int i = 0; i < kMostRecentFiles; ++i)
        WriteProfileString(kSection, Key(i), i < files.size() ? files[i] : QString(),
                           kSettingsFile);
}

} // namespace

QStringList ReadRecentFiles()
{
    QStringList files;
    for (int i = 0; i < kMostRecentFiles; ++i) {
        const QString file = ReadProfileString(kSection, Key(i), QString(), kSettingsFile);
        if (!file.isEmpty() && !files.contains(file))
            files << file;
    }
    return files;
}

void AddRecentFile(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString file = QFileInfo(path).absoluteFilePath();
    QStringList files = ReadRecentFiles();
    // A file already listed moves to the front instead of taking a second slot.
    files.removeAll(file);
    files.prepend(file);
    WriteRecentFiles(files.mid(0, kMostRecentFiles));
}

void RemoveRecentFile(const QString &path)
{
    QStringList files = ReadRecentFiles();
    if (files.removeAll(path) > 0)
        WriteRecentFiles(files);
}

} // namespace corvane
