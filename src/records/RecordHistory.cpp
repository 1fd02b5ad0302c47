#include "records/RecordHistory.h"

#include "records/BrowseRecordWindow.h"
#include "records/CategoryStep.h"
#include "records/RecordStep.h"

namespace corvane {

RecordHistory::RecordHistory(DocumentState &doc, BrowseRecordWindow &browser)
    : QObject(&browser), m_doc(doc), m_browser(browser)
{
    setObjectName(QStringLiteral("recordHistory"));
    connect(&m_stack, &QUndoStack::indexChanged, this, &RecordHistory::changed);
}

void RecordHistory::record(int request, std::int64_t position, const WorkRecord &before,
                           const RecordOutcome &outcome)
{
    if (outcome.response != kResponseCompleted)
        return;
    // A change that altered nothing wrote nothing: there is nothing to undo.
    if (request == kRequestChange && outcome.record == before)
        return;
    const std::int64_t at = request == kRequestInsert ? outcome.position : position;
    // push() runs redo(), which a step leaves to carryOut(): the form has
    // already carried this one out.
    m_stack.push(new RecordStep(request, at, before, outcome.record));
}

void RecordHistory::record(const std::vector<CategoryChange> &changes)
{
    for (const CategoryChange &change : changes)
        m_stack.push(new CategoryStep(change));
}

bool RecordHistory::undo()
{
    return step(false);
}

bool RecordHistory::redo()
{
    return step(true);
}

bool RecordHistory::step(bool forward)
{
    const int index = m_stack.index();
    if (forward ? index >= m_stack.count() : index == 0)
        return false;
    // The stack hands out its commands as const; a record step's position
    // is the only thing that changes in one.
    auto *step = static_cast<HistoryStep *>(
        const_cast<QUndoCommand *>(m_stack.command(forward ? index : index - 1)));
    if (!step->carryOut(forward, m_doc, m_browser))
        return false;
    forward ? m_stack.redo() : m_stack.undo();
    return true;
}

void RecordHistory::clear()
{
    m_stack.clear();
    emit changed();
}

} // namespace corvane
