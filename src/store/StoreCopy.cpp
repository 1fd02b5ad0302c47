// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/StoreCopy.h"

#include "platform/Cleanup.h"

#include <QFile>

namespace corvane {

namespace {

// Copies a store file and any journal beside it into a temporary folder, where SQLite can work on
// them without changing the original. The paths are registered for removal on a signal while the
// copy exists.
QString Named(const std::string &name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
}

} // namespace

StoreCopy::StoreCopy(const std::string &fileName)
{
    if (!m_folder.isValid())
        return;
    const QString copy = m_folder.filePath(QStringLiteral("arbeit.tps"));
    m_copyName = QFile::encodeName(copy).toStdString();
    m_paths[0] = m_copyName;
    // SQLite finds a journal only under the database's own name with this ending.
    m_paths[1] = m_copyName + "-journal";
    m_paths[2] = QFile::encodeName(m_folder.path()).toStdString();
    for (const std::string &path : m_paths)
        RemoveOnSignal(path);
    const QString original = Named(fileName);
    const QString journal = original + QStringLiteral("-journal");
    // The copy must be writable to play the journal back.
    m_made = QFile::copy(original, copy) &&
             QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    if (m_made && QFile::exists(journal))
        m_made = QFile::copy(journal, copy + QStringLiteral("-journal"));
}

StoreCopy::~StoreCopy()
{
    // Without a valid folder the constructor registered no paths.
    if (m_copyName.empty())
        return;
    for (const std::string &path : m_paths)
        KeepOnSignal(path);
}

void StoreCopy::dropJournal() const
{
    // Removes the copy's journal only; the original keeps its own.
    QFile::remove(Named(m_paths[1]));
}

} // namespace corvane
