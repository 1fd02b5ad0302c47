// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LastFolder.h"

#include "platform/SettingsKeys.h"

#include <QDir>
#include <QFileInfo>

namespace corvane {

// Keeps one setting that KeepFolderOf writes and LastFolder reads, testing at each read whether
// the folder still exists.
QString LastFolder()
{
    const QString folder = ReadSetting(kLastFolderKey);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void KeepFolderOf(const QString &file)
{
    if (file.isEmpty())
        return;
    const QString folder = QFileInfo(file).absolutePath();
    // Choosing again in the same folder writes nothing.
    if (folder != ReadSetting(kLastFolderKey))
        WriteSetting(kLastFolderKey, folder);
}

} // namespace corvane
