// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace corvane {

// The record buffer of the working store (one, shared by every window).
struct WorkRecord {
    std::int32_t offset = 0;  // WOR:OFFSET
    std::int32_t recSize = 0; // WOR:RECSIZE
    std::uint8_t catNr = 0;   // WOR:CATNR
    std::string field1;       // WOR:FIELD1, up to 120 bytes
    std::string field2;       // WOR:FIELD2, up to 121 bytes
    std::string notes;        // WOR:NOTES, up to 4096 bytes

    bool operator==(const WorkRecord &) const = default;
};

} // namespace corvane
