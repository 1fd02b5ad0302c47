#pragma once

#include "store/WorkRecord.h"

#include <QUndoCommand>

#include <cstdint>

namespace corvane {

class BrowseRecordWindow;
struct DocumentState;

// One add, change or delete of a record as the record form carried it out,
// to be carried out backwards and forwards again through the store.
//
// The stack only keeps the steps' order and texts: RecordHistory runs a
// step before it moves the stack, so that a step the store refused stays
// where it was. undo() and redo() are therefore left as QUndoCommand has them.
class RecordStep : public QUndoCommand {
public:
    RecordStep(int request, std::int64_t position, WorkRecord before, WorkRecord after);

    // Backwards (undo) or forwards (redo) through the store, the browser's
    // rows following it. False when the store failed: its warning has been
    // shown and the records are as they were.
    bool carryOut(bool forward, DocumentState &doc, BrowseRecordWindow &browser);

    // Where the record stands now; an add gives it a new position.
    std::int64_t position() const { return m_position; }

private:
    int m_request;
    std::int64_t m_position;
    WorkRecord m_before; // after an add: unused
    WorkRecord m_after;  // after a delete: unused
};

} // namespace corvane
