// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/HistoryStep.h"
#include "store/WorkRecord.h"

#include <cstdint>

namespace corvane {

// One add, change or delete of a record as the record form carried it out.
class RecordStep : public HistoryStep {
public:
    RecordStep(int request, std::int64_t position, WorkRecord before, WorkRecord after);

    bool carryOut(bool forward, Document &doc, BrowseRecordWindow &browser) override;

private:
    int m_request;
    std::int64_t m_position; // the record's, kept by each add of it again
    WorkRecord m_before;     // unused for an add
    WorkRecord m_after;      // unused for a delete
};

} // namespace corvane
