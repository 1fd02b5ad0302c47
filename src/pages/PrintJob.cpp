// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/PrintJob.h"

#include "platform/AnsiCodec.h"
#include "store/Work.h"

#include <unordered_map>

namespace corvane {

bool ReadPrintRecords(Work &work, const std::vector<BrowseRow> &rows,
                      std::vector<PrintRecord> *records)
{
    // One slot a row up front, so the pass can fill them in any order; a row whose position never
    // turns up keeps a default record.
    records->assign(rows.size(), PrintRecord());
    const CodePage page = DatabaseCodePage();
    std::unordered_map<std::int64_t, std::size_t> places;
    places.reserve(rows.size());
    // Rows at positions 7 and 3 map 7 to 0 and 3 to 1: record 3 lands in slot 1 even when read
    // first.
    for (std::size_t i = 0; i < rows.size(); ++i)
        places.emplace(rows[i].position, i);
    // One pass in storage order is far quicker than a seek per shown row.
    const bool batch = work.beginBatch();
    const bool read =
        work.readRecords(Work::ReadOrder::Storage, [&](std::int64_t position, const WorkRecord &r) {
            const auto place = places.find(position);
            if (place == places.end())
                return;
            (*records)[place->second] = PrintRecord(r, page);
        });
    // Reached after a failed read too, so a begun batch is still ended.
    if (batch)
        work.endBatch();
    return read;
}

} // namespace corvane
