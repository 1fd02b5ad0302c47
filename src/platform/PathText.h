// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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

} // namespace corvane
