// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "categories/CategoryChange.h"
#include "records/HistoryStep.h"

namespace corvane {

// One add, rename or delete of the category editor; a delete takes the
// records it moved to Unfiled with it.
class CategoryStep : public HistoryStep {
public:
    explicit CategoryStep(CategoryChange change);

    bool carryOut(bool forward, Document &doc, BrowseRecordWindow &browser) override;

private:
    CategoryChange m_change;
};

} // namespace corvane
