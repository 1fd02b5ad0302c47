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

} // namespace corvane
