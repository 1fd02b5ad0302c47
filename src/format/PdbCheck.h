// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

// One thing out of line in a database file.
struct PdbFinding {
    int record = 0; // the record's place in the list from 1; 0 for the file as a whole
    std::string text;

    bool operator==(const PdbFinding &) const = default;
};

// What the import reads past although it is malformed: offsets that do not
// ascend or lie outside the file, records shorter than their offset bytes or
// larger than the import's record buffer, field offsets outside the record,
// fields that start inside another field's text, records that run into the
// AppInfo block, texts without their NUL or longer than the store holds.
// Checks of the header the import refuses itself end the check early. Reads
// nothing outside the size bytes. Empty for a sound file.
std::vector<PdbFinding> CheckPdb(const std::uint8_t *bytes, std::size_t size);

} // namespace corvane
