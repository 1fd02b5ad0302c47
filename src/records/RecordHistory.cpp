// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/RecordHistory.h"

#include "records/BrowseRecordWindow.h"
#include "records/CategoryStep.h"
#include "records/RecordStep.h"
#include "store/Document.h"

namespace corvane {

RecordHistory::RecordHistory(Document &doc, BrowseRecordWindow &browser)
    : QObject(&browser), m_doc(doc), m_browser(browser)
{
    setObjectName(QStringLiteral("recordHistory"));
    // The steps are of one opened database: they start as it opens in the
    // browser's window and go with its close.
    connect(&doc, &Document::opened, this, &RecordHistory::begin);
    connect(&doc, &Document::closed, this, &RecordHistory::clear);
}

RecordHistory::~RecordHistory() = default;

void RecordHistory::begin()
{
    m_steps.clear();
    m_index = 0;
    m_saved.reset();
    if (!m_doc.modified())
        m_saved = 0;
    m_seen = m_doc.marks().clock;
    emit changed();
}

void RecordHistory::record(int request, std::int64_t position, const WorkRecord &before,
                           const RecordOutcome &outcome)
{
    // A form that failed or was cancelled wrote nothing.
    if (outcome.response != kResponseCompleted)
        return;
    catchUp();
    // A change that altered nothing wrote nothing: there is nothing to undo,
    // though its Okay set Modified all the same.
    if (request == kRequestChange && outcome.record == before)
        return;
    const std::int64_t at = request == kRequestInsert ? outcome.position : position;
    push(std::make_unique<RecordStep>(request, at, before, outcome.record));
    showModified();
    emit changed();
}

void RecordHistory::record(const std::vector<CategoryChange> &changes)
{
    catchUp();
    for (const CategoryChange &change : changes)
        push(std::make_unique<CategoryStep>(change));
    if (!changes.empty())
        showModified();
    emit changed();
}

bool RecordHistory::undo()
{
    return step(false);
}

bool RecordHistory::redo()
{
    return step(true);
}

QString RecordHistory::undoText() const
{
    return canUndo() ? m_steps[m_index - 1]->text() : QString();
}

QString RecordHistory::redoText() const
{
    return canRedo() ? m_steps[m_index]->text() : QString();
}

bool RecordHistory::step(bool forward)
{
    if (forward ? !canRedo() : !canUndo())
        return false;
    catchUp();
    const std::size_t at = forward ? m_index : m_index - 1;
    // Set before the store is written, as the form's Okay does, so that
    // whatever runs while a warning is up sees the document as changed.
    m_doc.markChanged();
    const bool done = m_steps[at]->carryOut(forward, m_doc, m_browser);
    if (done) {
        m_index = forward ? m_index + 1 : m_index - 1;
    } else {
        const int error = m_doc.work().lastError().number;
        if (error == kErrRecordNotFound || error == kErrNotFreed) {
            // Offered again it would fail again, and so would every step
            // that builds on it: a redo on the steps after it, an undo on
            // those before.
            if (forward) {
                m_steps.erase(m_steps.begin() + std::ptrdiff_t(at), m_steps.end());
                if (m_saved && *m_saved > at)
                    m_saved.reset();
            } else {
                m_steps.erase(m_steps.begin(), m_steps.begin() + std::ptrdiff_t(m_index));
                if (m_saved && *m_saved < m_index)
                    m_saved.reset();
                else if (m_saved)
                    *m_saved -= m_index;
                m_index = 0;
            }
        }
    }
    showModified();
    emit changed();
    return done;
}

void RecordHistory::push(std::unique_ptr<HistoryStep> step)
{
    // A new step drops the ones undone; the saved state may go with them.
    if (m_saved && *m_saved > m_index)
        m_saved.reset();
    m_steps.erase(m_steps.begin() + std::ptrdiff_t(m_index), m_steps.end());
    m_steps.push_back(std::move(step));
    ++m_index;
}

// A save since the last look makes the steps of now the saved state; a
// change beyond the history after it puts the saved state out of reach.
void RecordHistory::catchUp()
{
    const EditMarks &marks = m_doc.marks();
    if (marks.saved > m_seen)
        m_saved = m_index;
    if (marks.lasting > m_seen && marks.lasting > marks.saved)
        m_saved.reset();
    m_seen = marks.clock;
}

void RecordHistory::showModified()
{
    m_doc.followHistory(m_saved == m_index);
}

void RecordHistory::clear()
{
    m_steps.clear();
    m_index = 0;
    m_saved.reset();
    emit changed();
}

} // namespace corvane
