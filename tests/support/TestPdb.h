#pragma once

#include "format/PdbFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::test {

struct TestRecord {
    std::uint8_t attributes = 0; // category index and flags as the file holds them
    std::string data;            // the record's bytes
};

TestRecord Record(std::uint8_t categoryIndex, const RecordTexts &texts);

// A header and AppInfo block like a device's: every field set to a value of
// its own so a test can see what is kept.
DbHeader SampleHeader();
AppInfoBlock SampleAppInfo(); // categories Unfiled, Fiction, Travel; labels Title, Author

// The bytes of a file in the writer's layout; the record count and the
// AppInfo offset are set from the records.
std::string BuildPdb(DbHeader header, const AppInfoBlock &info,
                     const std::vector<TestRecord> &records);

void Put32(std::string &bytes, std::size_t at, std::uint32_t value);
std::uint32_t Get32(const std::string &bytes, std::size_t at);
inline constexpr std::size_t EntryOffset(std::size_t i)
{
    return 78 + 8 * i;
}

} // namespace corvane::test
