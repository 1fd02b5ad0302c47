#pragma once

#include <QUndoCommand>

namespace corvane {

class BrowseRecordWindow;
struct DocumentState;

// A step of the browser's undo history.
//
// The stack only keeps the steps' order and texts: RecordHistory carries a
// step out before it moves the stack, so that a step the store refused
// stays where it was. undo() and redo() are therefore left as QUndoCommand
// has them.
class HistoryStep : public QUndoCommand {
public:
    using QUndoCommand::QUndoCommand;

    // Backwards (undo) or forwards (redo) through the store and the
    // document, the browser following it. False when the store failed: its
    // warning has been shown and the records are as they were.
    virtual bool carryOut(bool forward, DocumentState &doc, BrowseRecordWindow &browser) = 0;
};

} // namespace corvane
