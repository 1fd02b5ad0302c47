// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileCodePage.h"

#include "platform/Profile.h"
#include "platform/SettingsKeys.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace corvane {

namespace {

// A key may hold no "=" and no line break, which a path may: the key is a
// digest of the absolute path instead.
QString KeyOf(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    return QString::fromLatin1(
        QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha1).toHex());
}

} // namespace

std::optional<CodePage> RememberedCodePage(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QString name = ReadProfileString(QString::fromLatin1(kCodePagesSection), KeyOf(path),
                                           QString(), QString::fromLatin1(kSettingsFile));
    return CodePageNamed(name);
}

bool RememberCodePage(const QString &path, CodePage page)
{
    if (path.isEmpty())
        return false;
    return WriteProfileString(QString::fromLatin1(kCodePagesSection), KeyOf(path),
                              CodePageName(page), QString::fromLatin1(kSettingsFile));
}

CodePage NewDatabaseCodePage()
{
    return CodePageNamed(ReadSetting(kNewDatabaseCodePageKey)).value_or(CodePage::Windows1252);
}

} // namespace corvane
