// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileWriter.h"

#include <QString>

#include <cstddef>

namespace corvane {

// A file that an export or a print writes piece by piece, through the
// program's one FileWriter: a failed or stopped one leaves the previous
// file as it was. Not committed, it is removed. A pipe, a device or a folder
// is refused at open, before anything could block.
class ResultFile {
public:
    explicit ResultFile(const QString &path);
    ResultFile(const ResultFile &) = delete;
    ResultFile &operator=(const ResultFile &) = delete;

    bool open();
    void write(const char *data, std::size_t size);
    // Where a writer that opens the file by name itself (Qt's printer)
    // writes before the commit.
    QString writtenPath() const;
    bool commit();
    // What went wrong, naming the file, after open or commit failed.
    const QString &errorText() const { return m_errorText; }

private:
    bool failed();

    QString m_path;
    FileWriter m_writer;
    QString m_errorText;
};

} // namespace corvane
