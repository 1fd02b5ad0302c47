// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "listfile/ListFile.h"
#include "platform/PrivateFolder.h"
#include "store/Document.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace corvane::cli {

// One run of the import or export core: its messages go to standard error.
// A command that only reads holds the file in memory; one that writes works
// through a working store in a private temporary folder that goes with the
// session, or with the next session that makes one when this one was killed.
class CliSession {
public:
    CliSession();
    ~CliSession();
    CliSession(const CliSession &) = delete;
    CliSession &operator=(const CliSession &) = delete;

    Document &doc() { return *m_doc; }

    // The file without a store, with the same checks and messages as Open:
    // the header and the AppInfo block go into doc(), the records to visit.
    bool read(const QString &path, ListVisitor &visit);
    // The file into the working store, as the window's Open does.
    bool open(const QString &path);
    // New, named without the setup dialog; the texts are Windows-1252 bytes
    // that fit their fields.
    bool create(const std::string &name, const std::string &label1, const std::string &label2);
    // Adds the records in their order, in one batch.
    bool addRecords(const std::vector<WorkRecord> &records);
    // Save as, to path.
    bool saveAs(const QString &path);

    // Every record of the store in the file's order; false (reported) on a
    // store failure.
    template <typename Visit> bool forEachRecord(Visit visit);

private:
    bool openStore();
    bool storeFailed(const char *what);

    PrivateFolder m_dir; // made with the store
    std::unique_ptr<Document> m_doc;
    bool m_storeMade = false;
};

template <typename Visit> bool CliSession::forEachRecord(Visit visit)
{
    Work &work = m_doc->work();
    if (!work.beginBatch())
        return storeFailed("read");
    const bool read = work.readRecords(
        Work::ReadOrder::Storage, [&](std::int64_t, const WorkRecord &record) { visit(record); });
    if (!read || !work.endBatch())
        return storeFailed("read");
    return true;
}

} // namespace corvane::cli
