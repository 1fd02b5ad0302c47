// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/RecentFiles.h"

#include "platform/LastFolder.h"
#include "platform/SettingsKeys.h"

#include <QFileInfo>

namespace corvane {

namespace {

// Keeps the recent files in numbered settings keys, where the key's position is the order. A
// change reads the whole list, edits it in memory and writes every slot back.
constexpr int kMostRecentFiles = int(kRecentFileKeys.size());

void WriteRecentFiles(const QStringList &files)
{
    // Slots past the end of the list are emptied, or entries of a longer earlier list would come
    // back.
    for (int i = 0; i < kMostRecentFiles; ++i)
        WriteSetting(kRecentFileKeys[i], i < files.size() ? files[i] : QString());
}

} // namespace

QStringList ReadRecentFiles()
{
    QStringList files;
    for (int i = 0; i < kMostRecentFiles; ++i) {
        const QString file = ReadSetting(kRecentFileKeys[i]);
        if (!file.isEmpty() && !files.contains(file))
            files << file;
    }
    return files;
}

void AddRecentFile(const QString &path, StartFolder folder)
{
    if (path.isEmpty())
        return;
    const QString file = QFileInfo(path).absoluteFilePath();
    if (folder == StartFolder::Follow)
        KeepFolderOf(file);
    QStringList files = ReadRecentFiles();
    // Removed before it is prepended, so a file already listed moves to the front.
    files.removeAll(file);
    files.prepend(file);
    WriteRecentFiles(files.mid(0, kMostRecentFiles));
}

void RemoveRecentFile(const QString &path)
{
    QStringList files = ReadRecentFiles();
    // Compares the text exactly; path is not made absolute here.
    if (files.removeAll(path) > 0)
        WriteRecentFiles(files);
}

} // namespace corvane
