// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "categories/CategoryChange.h"
#include "records/UpRecord.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class BrowseRecordWindow;
class HistoryStep;
class Document;

// The open database's undo history of record and category edits. It lives as long as
// the browser's document; every step goes through the store. It keeps
// Modified: clear exactly where the steps stand at the state last saved or
// opened, as long as nothing beyond the history changed since.
class RecordHistory : public QObject {
    Q_OBJECT
public:
    RecordHistory(Document &doc, BrowseRecordWindow &browser);
    ~RecordHistory() override;

    // The document as opened (or recovered): no steps, and the saved state
    // here unless it is modified already.
    void begin();

    // A request the record form completed: the record's position (before a
    // change or delete) and the record it read, and the form's outcome.
    void record(int request, std::int64_t position, const WorkRecord &before,
                const RecordOutcome &outcome);
    // What the category editor did, one step a change, already carried out.
    void record(const std::vector<CategoryChange> &changes);

    // False when there was no step or the store refused it (after its
    // warning). A refused step stays where it is, unless the store can never
    // carry it out (the record it names is gone or its place taken): then it
    // goes, with the steps that build on it.
    bool undo();
    bool redo();
    void clear();

    bool canUndo() const { return m_index > 0; }
    bool canRedo() const { return m_index < m_steps.size(); }
    QString undoText() const;
    QString redoText() const;

signals:
    // What undo() and redo() would do has changed.
    void changed();

private:
    bool step(bool forward);
    void push(std::unique_ptr<HistoryStep> step);
    void catchUp();
    void showModified();

    Document &m_doc;
    BrowseRecordWindow &m_browser;
    std::vector<std::unique_ptr<HistoryStep>> m_steps;
    std::size_t m_index = 0;            // the steps carried out, from the first
    std::optional<std::size_t> m_saved; // m_index at the saved state; none where out of reach
    std::uint64_t m_seen = 0;           // the document's mark clock when last looked at
};

} // namespace corvane
