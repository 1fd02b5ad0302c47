#pragma once

class QWidget;

namespace corvane {

struct DocumentState;
struct ProgramSettings;

// The record form for RequestCode (1 insert, 2 change, 3 delete) on the
// store's buffer; leaves 1 (completed) or 2 (cancelled) in ResponseCode.
// After a completed insert or change the buffer holds the record as stored
// and it is the store's current record.
void UpRecord(DocumentState &doc, const ProgramSettings &settings, QWidget *parent = nullptr);

} // namespace corvane
