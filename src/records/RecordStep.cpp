// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/RecordStep.h"

#include "messages/Warnings.h"
#include "records/BrowseRecordWindow.h"
#include "records/UpRecord.h"
#include "store/Document.h"

#include <QString>

#include <utility>

namespace corvane {

namespace {

const char kWorkLabel[] = "Work";
// By request code.
const char *const kStepTexts[] = {"", "Add Record", "Change Record", "Delete Record"};

} // namespace

RecordStep::RecordStep(int request, std::int64_t position, WorkRecord before, WorkRecord after)
    : HistoryStep(QString::fromLatin1(kStepTexts[request])), m_request(request),
      m_position(position), m_before(std::move(before)), m_after(std::move(after))
{
}

bool RecordStep::carryOut(bool forward, Document &doc, BrowseRecordWindow &browser)
{
    // Backwards an add is a delete and a delete an add; a change writes the
    // other record.
    int request = m_request;
    if (!forward && request != kRequestChange)
        request = request == kRequestInsert ? kRequestDelete : kRequestInsert;
    Work &work = doc.work();
    RecordOutcome outcome;
    outcome.response = kResponseCompleted;
    switch (request) {
    case kRequestInsert:
        // Back at its own position, so that the steps naming it find it.
        work.buffer() = forward ? m_after : m_before;
        if (!work.restore(m_position)) {
            ShowWarning(doc, WarnInsertFailed, doc.workFileName());
            return false;
        }
        break;
    case kRequestChange: {
        // The store writes over the record it read last.
        if (!work.reget(m_position)) {
            ShowWarning(doc, WarnUpdateFailed, kWorkLabel, doc.rollBack());
            return false;
        }
        work.buffer() = forward ? m_after : m_before;
        const RecordWrite result = doc.changeRecord();
        ShowRecordWriteWarning(doc, WarnUpdateFailed, result);
        if (result == RecordWrite::ChangedElsewhere) {
            // The store holds another station's version; the row shows it.
            browser.followStep(kRequestChange, m_position,
                               {kResponseCompleted, m_position, work.buffer()});
            return false;
        }
        if (result != RecordWrite::Done)
            return false;
        break;
    }
    default:
        if (!work.reget(m_position)) {
            ShowWarning(doc, WarnDeleteFailed, kWorkLabel, doc.rollBack());
            return false;
        }
        const RecordWrite result = doc.deleteRecord();
        ShowRecordWriteWarning(doc, WarnDeleteFailed, result);
        if (result != RecordWrite::Done)
            return false;
        break;
    }
    outcome.position = m_position;
    if (request != kRequestDelete)
        outcome.record = work.buffer();
    browser.followStep(request, m_position, outcome);
    return true;
}

} // namespace corvane
