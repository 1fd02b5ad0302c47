// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace corvane {

// The record that update and erase act on, as it was when last read or
// written here.
struct CurrentRecord {
    std::int64_t position = 0; // 0 for none
    std::int32_t offset = 0;   // its WOR:OFFSET as stored
    std::int64_t version = 0;  // its version when it was read or written
    bool readInBatch = false;  // read or added since the batch began

    void take(std::int64_t newPosition, std::int32_t newOffset, std::int64_t newVersion)
    {
        position = newPosition;
        offset = newOffset;
        version = newVersion;
        readInBatch = true;
    }
    void clear()
    {
        position = 0;
        version = 0;
    }
};

} // namespace corvane
