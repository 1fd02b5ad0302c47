#pragma once

#include "platform/Limits.h"
#include "platform/Profile.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>

namespace corvane {

// Paths in the document state are bytes in the file system's encoding.
inline QString PathFromBytes(const std::string &bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

inline std::string PathToBytes(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// Settings values and face names are stored without trailing blanks.
inline QString WithoutTrailingBlanks(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    text.truncate(end);
    return text;
}

// The install tool's location as the settings keep it.
inline std::string ReadInstallToolPath()
{
    return PathToBytes(ReadProfileString(QStringLiteral("Main"), QStringLiteral("Instapp.exe"),
                                         QString(), kSettingsFile)
                           .left(kToolPathLength));
}

} // namespace corvane
