// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ResultFile.h"

#include <QFile>

#include <cstring>

namespace corvane {

// Passes a file's opening, writing and committing on to the FileWriter, and turns what the writer
// reports into one sentence that names the path. open() and commit() leave that sentence in
// errorText() through failed(). write() returns nothing, so a caller has to end with commit() to
// learn whether the pieces arrived.
ResultFile::ResultFile(const QString &path) : m_path(path) {}

// Gives false in every case, so open() and commit() can end in "|| failed()", which runs only
// after the writer's call gave false.
bool ResultFile::failed()
{
    using Refusal = FileWriter::Refusal;
    QString reason;
    switch (m_writer.refusal()) {
    case Refusal::Folder:
        reason = QStringLiteral("it is a folder, not a file");
        break;
    case Refusal::Pipe:
        reason = QStringLiteral("it is a pipe, not a file");
        break;
    case Refusal::Device:
        reason = QStringLiteral("it is a device, not a file");
        break;
    case Refusal::Socket:
        reason = QStringLiteral("it is a socket, not a file");
        break;
    case Refusal::FolderNotWritable:
        reason = QStringLiteral("its folder cannot be written, so the file cannot be replaced "
                                "safely; choose another folder");
        break;
    case Refusal::None:
        reason = QString::fromLocal8Bit(std::strerror(m_writer.error()));
        break;
    }
    // Both values go in with one arg() call, so a path that itself contains "%2" is not filled in
    // by the reason.
    m_errorText = QStringLiteral("Could not write %1: %2").arg(m_path, reason);
    return false;
}

bool ResultFile::open()
{
    return m_writer.open(QFile::encodeName(m_path).toStdString()) || failed();
}

void ResultFile::write(const char *data, std::size_t size)
{
    // A failure stays with the writer and is told at the commit.
    m_writer.write(data, size);
}

QString ResultFile::writtenPath() const
{
    return QFile::decodeName(QByteArray::fromStdString(m_writer.temporaryName()));
}

bool ResultFile::commit()
{
    return m_writer.commit() || failed();
}

} // namespace corvane
