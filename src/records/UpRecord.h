// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Work.h"

#include <cstdint>

class QWidget;

namespace corvane {

class Document;
struct ProgramSettings;

// What the browser asks of the record form, and how the form ended.
enum RequestCodes : int { kRequestInsert = 1, kRequestChange = 2, kRequestDelete = 3 };
enum ResponseCodes : int { kResponseCompleted = 1, kResponseCancelled = 2 };

struct RecordOutcome {
    int response = kResponseCancelled;
    // After a completed insert or change: the record as stored and its
    // position, which is then the store's current record.
    std::int64_t position = 0;
    WorkRecord record;
};

// The record form for the request on the store's buffer: a cleared one for
// an insert, which starts in newCategory, else the current record. A form
// run while nothing holds the store opens it for its own time.
RecordOutcome UpRecord(Document &doc, const ProgramSettings &settings, int request,
                       std::uint8_t newCategory, QWidget *parent = nullptr);

} // namespace corvane
