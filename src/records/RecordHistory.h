#pragma once

#include "categories/CategoryChange.h"
#include "records/UpRecord.h"

#include <QObject>
#include <QUndoStack>

#include <cstdint>
#include <vector>

namespace corvane {

class BrowseRecordWindow;
struct DocumentState;

// The open database's undo history of record and category edits. It lives as long as
// the browser's document; every step goes through the store.
class RecordHistory : public QObject {
    Q_OBJECT
public:
    RecordHistory(DocumentState &doc, BrowseRecordWindow &browser);

    // A request the record form completed: the record's position (before a
    // change or delete) and the record it read, and the form's outcome.
    void record(int request, std::int64_t position, const WorkRecord &before,
                const RecordOutcome &outcome);
    // What the category editor did, one step a change, already carried out.
    void record(const std::vector<CategoryChange> &changes);

    // False when there was no step or the store refused it (after its
    // warning); the step then stays where it is.
    bool undo();
    bool redo();
    void clear();

    const QUndoStack &stack() const { return m_stack; }

signals:
    // What undo() and redo() would do has changed.
    void changed();

private:
    bool step(bool forward);

    DocumentState &m_doc;
    BrowseRecordWindow &m_browser;
    QUndoStack m_stack;
};

} // namespace corvane
