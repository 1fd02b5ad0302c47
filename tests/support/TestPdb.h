// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "format/PdbFormat.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::test {

struct TestRecord {
    std::uint8_t attributes = 0; // category index and flags as the file holds them
    std::string data;            // the record's bytes
};

// A List database file built byte by byte, independently of the writer: by
// default in the writer's layout, with hooks to break it.
struct PdbImage {
    using Record = TestRecord;

    std::string name = "Test list";
    std::string type = "DATA";
    std::string creator = "LSdb";
    std::uint16_t attributes = 0x0008;
    std::uint16_t version = 1;
    std::uint32_t dates = 0xB0000000u;
    std::optional<std::uint32_t> modificationDate; // instead of dates
    std::optional<std::uint32_t> lastBackupDate;   // instead of dates
    std::uint32_t modificationNumber = 7;
    std::uint32_t sortInfoOffset = 0;
    std::uint32_t uniqueIdSeed = 0x00123456;
    std::uint32_t nextRecordListId = 0;
    std::vector<Record> records;
    std::string appInfo = DefaultAppInfo();
    std::string uniqueId = std::string("\x01\x02\x03", 3); // of every list entry
    std::string trailer;                                   // bytes after the last record
    std::optional<std::int16_t> count;                     // instead of records.size()
    std::optional<std::uint32_t> appInfoOffset;            // instead of 80 + 8n
    std::vector<std::optional<std::uint32_t>> dataOffsets; // per entry, instead of the layout

    static std::string DefaultAppInfo();
    static std::string Data(std::string_view field1, std::string_view field2,
                            std::string_view notes);
    std::string bytes() const;
};

TestRecord Record(std::uint8_t categoryIndex, const RecordTexts &texts);

// A header and AppInfo block like a device's: every field set to a value of
// its own so a test can see what is kept.
DbHeader SampleHeader();
AppInfoBlock SampleAppInfo(); // categories Unfiled, Fiction, Travel; labels Title, Author

// The bytes of a file in the writer's layout, as PdbImage builds them from
// the header's fields, the AppInfo block and the records; the record count
// and the AppInfo offset are set from the records, the entries' unique IDs
// are 0.
std::string BuildPdb(DbHeader header, const AppInfoBlock &info,
                     const std::vector<TestRecord> &records);

// A List file of random contents that every import takes back: each header
// value and AppInfo byte drawn at random, texts of every byte that such a
// text can hold (tabs included; line feeds and carriage returns in notes),
// empty, short or at their full width; free, named, blank and duplicate
// category slots; records of every category index with any flag bits.
std::string RandomListFile(std::mt19937 &random);
// The bytes a text read back from any import may hold: in Windows-1252 all
// but NUL, the other control characters and DEL; a note also line breaks.
bool ImportableByte(unsigned char byte, bool note);

void Put16(std::string &out, std::uint16_t value); // appended, high byte first
void Put32(std::string &out, std::uint32_t value);
void Put32(std::string &bytes, std::size_t at, std::uint32_t value); // over the bytes at
std::uint32_t Get32(const std::string &bytes, std::size_t at);
inline constexpr std::size_t EntryOffset(std::size_t i)
{
    return 78 + 8 * i;
}

} // namespace corvane::test
