// SPDX-License-Identifier: GPL-3.0-or-later
#include "listfile/ListDocumentFiles.h"

#include "listfile/ListFile.h"
#include "store/Document.h"

#include <memory>

namespace corvane {

// Joins the document's file interface to the List file reader and writer, turning their notices
// into texts and their results into outcomes.
OpenOutcome ListDocumentFiles::read(Document &doc, const RecordSeen &seen,
                                    std::vector<QString> *notices)
{
    const ImportResult result = LoadListFile(doc, seen);
    // Passed on after a successful load too, as a failed close still leaves the file loaded.
    for (const ImportNotice &notice : result.notices)
        notices->push_back(NoticeText(notice, doc.pdbFileName()));
    return result.loaded ? OpenOutcome::Opened : OpenOutcome::Failed;
}

SaveOutcome ListDocumentFiles::write(Document &doc, bool saveAs, const TargetChoice &choose,
                                     std::vector<QString> *notices)
{
    const ExportResult result = SaveListFile(doc, saveAs, choose);
    for (const ExportNotice &notice : result.notices)
        notices->push_back(NoticeText(notice, doc.pdbFileName()));
    if (result.written)
        return SaveOutcome::Saved;
    // Every failure of the writer leaves a notice except a target choice that is absent or
    // declined, so silence means cancelled.
    if (result.notices.empty())
        return SaveOutcome::Cancelled;
    // Any further notice beside this one makes the outcome Failed.
    if (result.notices.size() == 1 &&
        result.notices.front().message == ExportMessage::FolderNotWritable)
        return SaveOutcome::FolderNotWritable;
    return SaveOutcome::Failed;
}

void UseListFiles(Document &doc)
{
    doc.setFiles(std::make_unique<ListDocumentFiles>());
}

} // namespace corvane
