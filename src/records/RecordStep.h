#pragma once

#include "records/HistoryStep.h"
#include "store/WorkRecord.h"

#include <cstdint>

namespace corvane {

// One add, change or delete of a record as the record form carried it out.
class RecordStep : public HistoryStep {
public:
    RecordStep(int request, std::int64_t position, WorkRecord before, WorkRecord after);

    bool carryOut(bool forward, DocumentState &doc, BrowseRecordWindow &browser) override;

    // Where the record stands now; an add gives it a new position.
    std::int64_t position() const { return m_position; }

private:
    int m_request;
    std::int64_t m_position;
    WorkRecord m_before; // after an add: unused
    WorkRecord m_after;  // after a delete: unused
};

} // namespace corvane
