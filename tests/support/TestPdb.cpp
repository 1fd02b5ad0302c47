// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestPdb.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace corvane::test {

// Builds List database files byte by byte, from fixed sample parts or from random ones. PdbImage
// holds the parts, and its bytes() lays them out in order: a 78-byte header, an 8-byte entry for
// each record, two zero bytes, the AppInfo block filled up to 512 bytes, the record data and the
// trailer. BuildPdb and RandomListFile both fill a PdbImage and end in bytes(). Put16, Put32 and
// Get32 carry numbers high byte first, and ImportableByte decides which bytes the random texts
// draw from.
TestRecord Record(std::uint8_t categoryIndex, const RecordTexts &texts)
{
    return {categoryIndex, EncodeRecordData(texts)};
}

DbHeader SampleHeader()
{
    DbHeader header;
    SetDatabaseName(header, "Books");
    header.attributes = 0x0040;
    header.version = 3;
    header.creationDate = 3000000000u;
    header.modificationDate = 3100000000u;
    header.lastBackupDate = 3200000000u;
    header.modificationNumber = 77;
    header.sortInfoOffset = 0;
    std::memcpy(header.type.data(), "DATA", 4);
    std::memcpy(header.creator.data(), "LSdb", 4);
    header.uniqueIdSeed = 0x00123456;
    header.nextRecordListId = 0;
    return header;
}

AppInfoBlock SampleAppInfo()
{
    AppInfoBlock info;
    info.bytes[0] = 0x00;
    info.bytes[1] = 0x07;
    info.setCategoryLabel(0, "Unfiled");
    info.setCategoryLabel(1, "Fiction");
    info.setCategoryLabel(2, "Travel");
    // Slot k gets 20 + k, so the IDs differ from the slot numbers and a mix-up of the two shows.
    // The last unique ID set below, 22, is that of slot 2.
    for (std::size_t k = 0; k < kCategoryCount; ++k)
        info.bytes[AppInfoBlock::kUniqueIdsOffset + k] = std::uint8_t(k == 0 ? 0 : 20 + k);
    info.bytes[AppInfoBlock::kLastUniqueIdOffset] = 22;
    info.setFieldLabel1("Title");
    info.setFieldLabel2("Author");
    return info;
}

void Put32(std::string &bytes, std::size_t at, std::uint32_t value)
{
    // The shifts are 24, 16, 8 and 0, so 0x00123456 is written as 00 12 34 56. The four bytes must
    // already exist, since operator[] does not extend the string.
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = char(value >> (24 - 8 * i));
}

std::uint32_t Get32(const std::string &bytes, std::size_t at)
{
    std::uint32_t value = 0;
    // The cast to an unsigned byte matters where char is signed: 0xE9 would otherwise be widened
    // with ones and overwrite the bytes already gathered. at() throws when the four bytes are not
    // all there.
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | std::uint8_t(bytes.at(at + i));
    return value;
}

void Put16(std::string &out, std::uint16_t value)
{
    out.push_back(char(value >> 8));
    out.push_back(char(value));
}

void Put32(std::string &out, std::uint32_t value)
{
    Put16(out, std::uint16_t(value >> 16));
    Put16(out, std::uint16_t(value));
}

namespace {

std::string Fixed(std::string_view text, std::size_t width)
{
    // A text as long as the width fills the field and leaves no closing NUL; a longer one is cut.
    std::string out(text.substr(0, std::min(text.size(), width)));
    out.resize(width, '\0');
    return out;
}

} // namespace

std::string PdbImage::DefaultAppInfo()
{
    std::string info;
    Put16(info, 0x000E);
    info += Fixed("Unfiled", 16);
    info += Fixed("Business", 16);
    info += Fixed("Personal", 16);
    for (int k = 3; k < 15; ++k)
        info += Fixed("", 16);
    info += Fixed("Last one", 16); // category 15
    for (int id : {0, 16, 17, 18, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})
        info.push_back(char(id));
    info += std::string("\x13\x80\x01\xFF", 4);
    info += Fixed("Name", 16);
    info += Fixed("Phone", 16);
    return info;
}

std::string PdbImage::Data(std::string_view field1, std::string_view field2, std::string_view notes)
{
    std::string texts;
    std::uint8_t offsets[3] = {0, 0, 0};
    std::size_t at = 3;
    const std::string_view fields[3] = {field1, field2, notes};
    for (int i = 0; i < 3; ++i) {
        // An empty field keeps offset 0 and takes no bytes. "a", "" and "n" give the offsets 3, 0
        // and 5 and a record of 7 bytes. With 120 and 121 bytes in the first two fields the note
        // starts at 246, which still fits the single offset byte.
        if (fields[i].empty())
            continue;
        offsets[i] = std::uint8_t(at);
        texts.append(fields[i]);
        texts.push_back('\0');
        at += fields[i].size() + 1;
    }
    return std::string(reinterpret_cast<const char *>(offsets), 3) + texts;
}

std::string PdbImage::bytes() const
{
    const auto n = std::uint32_t(records.size());
    std::string out = Fixed(name, 32);
    Put16(out, attributes);
    Put16(out, version);
    Put32(out, dates);
    Put32(out, modificationDate.value_or(dates));
    Put32(out, lastBackupDate.value_or(dates));
    Put32(out, modificationNumber);
    Put32(out, appInfoOffset.value_or(80 + 8 * n));
    Put32(out, sortInfoOffset);
    out += Fixed(type, 4);
    out += Fixed(creator, 4);
    Put32(out, uniqueIdSeed);
    Put32(out, nextRecordListId);
    Put16(out, std::uint16_t(count.value_or(std::int16_t(n))));

    // Header, list, two zero bytes and the AppInfo space make 78 + 8n + 2 + 512. With four records
    // the data starts at 624.
    std::uint32_t offset = 592 + 8 * n;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const bool given = i < dataOffsets.size() && dataOffsets[i].has_value();
        Put32(out, given ? *dataOffsets[i] : offset);
        out.push_back(char(records[i].attributes));
        out += uniqueId;
        // The running offset moves on by the real size even when the entry was given another
        // offset, so breaking one entry leaves the others right.
        offset += std::uint32_t(records[i].data.size());
    }
    out += std::string(2, '\0');
    out += appInfo;
    // A shorter block is filled up but a longer one is not cut, so the computed offsets hold for
    // up to 512 bytes.
    if (appInfo.size() < 512)
        out += std::string(512 - appInfo.size(), '\0');
    for (const Record &record : records)
        out += record.data;
    out += trailer;
    return out;
}

std::string BuildPdb(DbHeader header, const AppInfoBlock &info,
                     const std::vector<TestRecord> &records)
{
    PdbImage image;
    image.name.assign(header.name.data(), header.name.size());
    image.type.assign(header.type.data(), header.type.size());
    image.creator.assign(header.creator.data(), header.creator.size());
    image.attributes = header.attributes;
    image.version = header.version;
    image.dates = header.creationDate;
    image.modificationDate = header.modificationDate;
    image.lastBackupDate = header.lastBackupDate;
    image.modificationNumber = header.modificationNumber;
    image.sortInfoOffset = header.sortInfoOffset;
    image.uniqueIdSeed = header.uniqueIdSeed;
    image.nextRecordListId = header.nextRecordListId;
    image.records = records;
    image.appInfo.assign(reinterpret_cast<const char *>(info.bytes.data()), info.bytes.size());
    // Three bytes after the offset and the attribute byte make an entry 8 bytes long; another
    // length would shift the whole list.
    image.uniqueId = std::string(3, '\0');
    return image.bytes();
}

bool ImportableByte(unsigned char byte, bool note)
{
    if (note && (byte == '\n' || byte == '\r'))
        return true;
    return byte == '\t' || (byte >= 0x20 && byte != 0x7F);
}

namespace {

std::string RandomText(std::mt19937 &random, std::size_t width, bool note)
{
    static const auto bytes = [](bool inNote) {
        std::vector<char> taken;
        // Starts at 1 because a NUL would end the text inside the record.
        for (int b = 1; b < 256; ++b) {
            if (ImportableByte(static_cast<unsigned char>(b), inNote))
                taken.push_back(char(b));
        }
        return taken;
    };
    static const std::vector<char> line = bytes(false);
    static const std::vector<char> lines = bytes(true);
    const std::vector<char> &from = note ? lines : line;
    const unsigned kind = random() % 6;
    // One text in six is empty, one fills its width and one has any length up to it. The others
    // stay short: at most 23 bytes, or the width where that is smaller.
    std::size_t length = kind == 0   ? 0
                         : kind == 1 ? width
                                     : random() % std::min<std::size_t>(24, width + 1);
    if (kind == 2)
        length = random() % (width + 1);
    std::string text(length, ' ');
    for (char &c : text)
        c = from[random() % from.size()];
    // Tabs and blanks at the ends, where a reader might drop them.
    if (!text.empty() && kind == 3)
        text.back() = random() % 2 ? '\t' : ' ';
    return text;
}

} // namespace

std::string RandomListFile(std::mt19937 &random)
{
    PdbImage image;
    image.name = RandomText(random, kNameWidth, false);
    image.attributes = std::uint16_t(random());
    image.version = std::uint16_t(random());
    image.dates = std::uint32_t(random());
    image.modificationDate = std::uint32_t(random());
    image.lastBackupDate = std::uint32_t(random());
    image.modificationNumber = std::uint32_t(random());
    image.sortInfoOffset = std::uint32_t(random());
    image.uniqueIdSeed = std::uint32_t(random());
    image.nextRecordListId = std::uint32_t(random());
    image.uniqueId = std::string(3, char(random()));

    std::string &info = image.appInfo;
    info.assign(kAppInfoSize, '\0');
    for (char &c : info)
        c = char(random());
    // "Same" can land in several slots, "(category 3)" looks like the text shown for a slot
    // without a name, and the last name fills all 16 bytes.
    const std::string names[] = {"Unfiled", "Same", "(category 3)", std::string(16, 'w')};
    for (std::size_t k = 0; k < kCategoryCount; ++k) {
        std::string label;
        switch (random() % 6) {
        case 0: // free, whatever follows the NUL
            label = std::string(1, '\0') + RandomText(random, 15, false);
            break;
        case 1:
            label = names[random() % std::size(names)];
            break;
        case 2:
            label = std::string(1 + random() % 16, ' ');
            break;
        default:
            label = RandomText(random, kCategoryLabelWidth, false);
        }
        label.resize(kCategoryLabelWidth, '\0');
        info.replace(AppInfoBlock::kLabelsOffset + kCategoryLabelWidth * k, kCategoryLabelWidth,
                     label);
    }
    for (const std::size_t at :
         {AppInfoBlock::kFieldLabel1Offset, AppInfoBlock::kFieldLabel2Offset}) {
        std::string label = RandomText(random, kFieldLabelWidth, false);
        label.resize(kFieldLabelWidth, '\0');
        info.replace(at, kFieldLabelWidth, label);
    }

    // From 1 to 12 records: a database without any is refused when it is saved.
    const int count = 1 + int(random() % 12);
    for (int i = 0; i < count; ++i)
        image.records.push_back(
            {std::uint8_t(random()), PdbImage::Data(RandomText(random, kField1Capacity, false),
                                                    RandomText(random, kField2Capacity, false),
                                                    RandomText(random, kNotesCapacity, true))});
    return image.bytes();
}

} // namespace corvane::test
