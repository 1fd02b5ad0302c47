// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "format/PdbFormat.h"
#include "listfile/PdbMessages.h"
#include "store/Work.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

class Document;

// A message of the import's or the export's table, for the caller to show:
// the error number of the file's last failure, and the store's error for
// the Store messages.
template <class Message> struct FileNotice {
    Message message;
    int errorNumber = 0;
    std::optional<StoreError> store;
};
using ImportNotice = FileNotice<ImportMessage>;
using ExportNotice = FileNotice<ExportMessage>;

// The text of a notice, for the document's file name bytes.
QString NoticeText(const ImportNotice &notice, const std::string &fileName);
QString NoticeText(const ExportNotice &notice, const std::string &fileName);

struct ImportResult {
    bool loaded = false;
    std::vector<ImportNotice> notices; // in the order they arose
};

struct ExportResult {
    bool written = false;
    std::vector<ExportNotice> notices;
};

// What a reading without a store is told: the header and the AppInfo block
// once they are read, then each record in the file's order. A record passed
// on is valid during the call.
class ListVisitor {
public:
    virtual ~ListVisitor() = default;
    virtual void start(const DbHeader &header, const AppInfoBlock &info, std::uint32_t fileSize);
    virtual void record(const WorkRecord &record) = 0;
};

// A List file held in memory, for commands that only read.
struct ListContents {
    DbHeader header;
    AppInfoBlock info;
    std::uint32_t fileSize = 0;
    std::vector<WorkRecord> records; // in the file's order
};

// The images of a new database before the user names it.
void FillNewDatabase(Document &doc);

// Reads the List file doc.pdbFileName() into the document's images and its
// working store, which must be open and empty, in one pass over the file;
// added sees each record as it goes into the store.
using AddedRecord = std::function<void(const WorkRecord &)>;
ImportResult LoadListFile(Document &doc, const AddedRecord &added = {});
// The same reading and the same messages, without a store.
ImportResult ReadListFile(const std::string &fileName, ListVisitor &visitor);
ImportResult ReadListFile(const std::string &fileName, ListContents *contents);

// Chooses the target of a save into doc.pdbFileName(); false gives up without
// a message.
using SaveTarget = std::function<bool(Document &)>;

// Writes the document and its store as a List file: to doc.pdbFileName(), or
// where chooseTarget says when saveAs is set or the document has no name.
// The file is complete or the previous one stays as it was. Modified is the
// document's to clear.
ExportResult SaveListFile(Document &doc, bool saveAs, const SaveTarget &chooseTarget);

} // namespace corvane
