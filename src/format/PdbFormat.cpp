// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/PdbFormat.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace corvane {

namespace {

// Translates between the big-endian bytes of a List database file and the program's structures:
// the header, the entries of the record list, the records' texts and the labels of the AppInfo
// block. Numbers go through the Get and Put helpers, and fixed-width texts through FixedText and
// SetFixedText. Reading a record is bounded by its size and by the fields' capacities. Writing one
// relies on StoredText and StoredSize throughout, so that offsets, bytes and computed sizes agree.
// Category codes differ from the indexes in the file and are converted at the record entry.
std::uint16_t Get16(const std::uint8_t *p)
{
    return std::uint16_t((p[0] << 8) | p[1]);
}

std::uint32_t Get32(const std::uint8_t *p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

void Put16(std::uint8_t *p, std::uint16_t value)
{
    p[0] = std::uint8_t(value >> 8);
    p[1] = std::uint8_t(value);
}

void Put32(std::uint8_t *p, std::uint32_t value)
{
    p[0] = std::uint8_t(value >> 24);
    p[1] = std::uint8_t(value >> 16);
    p[2] = std::uint8_t(value >> 8);
    p[3] = std::uint8_t(value);
}

// The text starting at start, ending at its NUL, the record's end or the
// capacity; a start at or beyond the end gives an empty text.
void TextAt(const std::uint8_t *bytes, std::size_t size, std::size_t start, std::size_t capacity,
            std::string *text)
{
    if (start >= size) {
        text->clear();
        return;
    }
    const std::size_t limit = std::min(size - start, capacity);
    const auto *begin = reinterpret_cast<const char *>(bytes + start);
    const void *nul = std::memchr(begin, 0, limit);
    const std::size_t length = nul ? std::size_t(static_cast<const char *>(nul) - begin) : limit;
    text->assign(begin, length);
}

// A text takes its bytes and a NUL, an empty one nothing at all; "abc" takes 4.
std::size_t StoredSize(std::string_view text)
{
    return text.empty() ? 0 : text.size() + 1;
}

// Days from 1970-01-01 in the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last.
    year -= month <= 2;
    // Division truncates towards zero, so negative years are shifted first to round down.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = unsigned(year - era * 400);
    // The day counted from 1 March, which is 0; 1 January is 306. For months after February the -3
    // wraps as unsigned, and the sum comes out right all the same.
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 is the count at 1970-01-01: that date gives era 4,
    // yoe 369, doy 306 and doe 135080, and 584388 + 135080 - 719468 is 0.
    return era * 146097 + std::int64_t(doe) - 719468;
}

} // namespace

std::string AppInfoBlock::categoryLabel(std::size_t k) const
{
    // A slot that doesn't exist reads as an empty label, and setting one does nothing, so neither
    // reaches outside the block.
    if (k >= kCategoryCount)
        return {};
    return FixedText(
        reinterpret_cast<const char *>(bytes.data() + kLabelsOffset + kCategoryLabelWidth * k),
        kCategoryLabelWidth);
}

void AppInfoBlock::setCategoryLabel(std::size_t k, std::string_view text)
{
    if (k >= kCategoryCount)
        return;
    SetFixedText(reinterpret_cast<char *>(bytes.data() + kLabelsOffset + kCategoryLabelWidth * k),
                 kCategoryLabelWidth, text);
}

std::string AppInfoBlock::fieldLabel1() const
{
    return FixedText(reinterpret_cast<const char *>(bytes.data() + kFieldLabel1Offset),
                     kFieldLabelWidth);
}

std::string AppInfoBlock::fieldLabel2() const
{
    return FixedText(reinterpret_cast<const char *>(bytes.data() + kFieldLabel2Offset),
                     kFieldLabelWidth);
}

void AppInfoBlock::setFieldLabel1(std::string_view text)
{
    SetFixedText(reinterpret_cast<char *>(bytes.data() + kFieldLabel1Offset), kFieldLabelWidth,
                 text);
}

void AppInfoBlock::setFieldLabel2(std::string_view text)
{
    SetFixedText(reinterpret_cast<char *>(bytes.data() + kFieldLabel2Offset), kFieldLabelWidth,
                 text);
}

DbHeader DecodeHeader(std::span<const std::uint8_t, kHeaderSize> in)
{
    const std::uint8_t *bytes = in.data();
    DbHeader header;
    // Copied with whatever follows the NUL, so that EncodeHeader can write the same bytes back.
    std::memcpy(header.name.data(), bytes, kNameWidth);
    header.attributes = Get16(bytes + 32);
    header.version = Get16(bytes + 34);
    header.creationDate = Get32(bytes + 36);
    header.modificationDate = Get32(bytes + 40);
    header.lastBackupDate = Get32(bytes + 44);
    header.modificationNumber = Get32(bytes + 48);
    header.appInfoOffset = Get32(bytes + 52);
    header.sortInfoOffset = Get32(bytes + 56);
    std::memcpy(header.type.data(), bytes + 60, 4);
    std::memcpy(header.creator.data(), bytes + 64, 4);
    header.uniqueIdSeed = Get32(bytes + 68);
    header.nextRecordListId = Get32(bytes + 72);
    // The count is signed: FF FF reads as -1, and a caller has to test for that before using it as
    // a size.
    header.recordCount = std::int16_t(Get16(bytes + 76));
    return header;
}

// Mirrors DecodeHeader offset by offset; a change to one needs the same change in the other.
std::array<std::uint8_t, kHeaderSize> EncodeHeader(const DbHeader &header)
{
    std::array<std::uint8_t, kHeaderSize> out{};
    std::uint8_t *p = out.data();
    std::memcpy(p, header.name.data(), kNameWidth);
    Put16(p + 32, header.attributes);
    Put16(p + 34, header.version);
    Put32(p + 36, header.creationDate);
    Put32(p + 40, header.modificationDate);
    Put32(p + 44, header.lastBackupDate);
    Put32(p + 48, header.modificationNumber);
    Put32(p + 52, header.appInfoOffset);
    Put32(p + 56, header.sortInfoOffset);
    std::memcpy(p + 60, header.type.data(), 4);
    std::memcpy(p + 64, header.creator.data(), 4);
    Put32(p + 68, header.uniqueIdSeed);
    Put32(p + 72, header.nextRecordListId);
    Put16(p + 76, std::uint16_t(header.recordCount));
    return out;
}

RecordEntry DecodeRecordEntry(std::span<const std::uint8_t, kRecordEntrySize> bytes)
{
    RecordEntry entry;
    entry.dataOffset = Get32(bytes.data());
    // Only the low four bits are the category index. The upper bits are dropped and not kept in
    // the entry: 0x93 gives index 3, code 4.
    entry.categoryCode = CategoryCodeFromIndex(bytes[4] & 0x0F);
    return entry;
}

std::array<std::uint8_t, kRecordEntrySize> EncodeRecordEntry(std::uint32_t dataOffset,
                                                             std::uint8_t categoryCode)
{
    // Starts as zeros, so the bytes that aren't set below are written as 0.
    std::array<std::uint8_t, kRecordEntrySize> out{};
    Put32(out.data(), dataOffset);
    out[4] = CategoryIndexFromCode(categoryCode);
    return out;
}

void DecodeRecordData(const std::uint8_t *bytes, std::size_t size, std::string *field1,
                      std::string *field2, std::string *notes)
{
    // Cleared first, so an absent field comes back empty and not with the caller's old text.
    field1->clear();
    field2->clear();
    notes->clear();
    // The first offset byte only says whether the field is there; its text is read from byte 3.
    // The other two offsets are followed as they stand, and TextAt deals with one beyond the
    // record.
    if (size >= 1 && bytes[0] != 0)
        TextAt(bytes, size, 3, kField1Capacity, field1);
    if (size >= 2 && bytes[1] != 0)
        TextAt(bytes, size, bytes[1], kField2Capacity, field2);
    if (size >= 3 && bytes[2] != 0)
        TextAt(bytes, size, bytes[2], kNotesCapacity, notes);
}

RecordTexts DecodeRecordData(const std::uint8_t *bytes, std::size_t size)
{
    RecordTexts texts;
    DecodeRecordData(bytes, size, &texts.field1, &texts.field2, &texts.notes);
    return texts;
}

std::string_view StoredText(std::string_view text, std::size_t capacity)
{
    // A NUL inside the text would end it on reading, so what follows is dropped before the
    // capacity is applied. The result is a view into the caller's text and copies nothing.
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    return text.substr(0, std::min(text.size(), capacity));
}

// The pieces hold views of the arguments, which must outlive them.
RecordPieces SplitRecordData(std::string_view field1, std::string_view field2,
                             std::string_view notes)
{
    RecordPieces pieces;
    pieces.texts = {StoredText(field1, kField1Capacity), StoredText(field2, kField2Capacity),
                    StoredText(notes, kNotesCapacity)};
    const auto &[f1, f2, n] = pieces.texts;
    // With "abc", an empty second field and the note "xy", second and third are both 7, the
    // offsets become 3, 0, 7 and the whole record takes 10 bytes.
    const std::size_t second = 3 + StoredSize(f1);
    const std::size_t third = second + StoredSize(f2);
    // Each offset is a single byte, so the offset bytes and the first two texts with their NULs
    // may not exceed 255 together. Keep to that when changing a capacity.
    pieces.offsets = {std::uint8_t(f1.empty() ? 0 : 3), std::uint8_t(f2.empty() ? 0 : second),
                      std::uint8_t(n.empty() ? 0 : third)};
    return pieces;
}

std::size_t RecordPieces::size() const
{
    return 3 + StoredSize(texts[0]) + StoredSize(texts[1]) + StoredSize(texts[2]);
}

// Adds to the end of out without clearing it, so records can be gathered in one string. The sizes
// returned include the NULs but not the three offset bytes.
std::array<std::size_t, 3> AppendRecordData(std::string &out, std::string_view field1,
                                            std::string_view field2, std::string_view notes)
{
    const RecordPieces pieces = SplitRecordData(field1, field2, notes);
    out.append(pieces.offsets.begin(), pieces.offsets.end());
    for (std::string_view text : pieces.texts) {
        // An empty text gets no NUL either, in keeping with its offset of 0 and with StoredSize.
        if (!text.empty()) {
            out.append(text);
            out.push_back('\0');
        }
    }
    return {StoredSize(pieces.texts[0]), StoredSize(pieces.texts[1]), StoredSize(pieces.texts[2])};
}

std::string EncodeRecordData(const RecordTexts &texts)
{
    std::string out;
    AppendRecordData(out, texts.field1, texts.field2, texts.notes);
    return out;
}

// Has to equal the length of what EncodeRecordData builds, but finds it without building anything.
std::size_t RecordDataSize(const RecordTexts &texts)
{
    return 3 + StoredSize(StoredText(texts.field1, kField1Capacity)) +
           StoredSize(StoredText(texts.field2, kField2Capacity)) +
           StoredSize(StoredText(texts.notes, kNotesCapacity));
}

std::uint8_t CategoryCodeFromIndex(std::uint8_t index)
{
    // Index 1 becomes code 2 and index 15 code 16; index 0 has a code of its own, which
    // CategoryIndexFromCode turns back into 0.
    index &= 0x0F;
    return index == 0 ? kCategoryUnfiled : std::uint8_t(index + 1);
}

std::uint8_t CategoryIndexFromCode(std::uint8_t code)
{
    // Codes outside 2..16 (98, the code 0 of a record added without a
    // category, and anything foreign) go to "Unfiled" so no flag bit is set.
    if (code >= 2 && code <= 16)
        return std::uint8_t(code - 1);
    return 0;
}

// Seconds from the start of 1904 to midnight of the date: 1904-01-02 gives 86400. The result is
// cut to 32 bits, so the day before 1904 wraps to 4294880896.
std::uint32_t DateStamp(int year, int month, int day)
{
    const std::int64_t days =
        DaysFromCivil(year, unsigned(month), unsigned(day)) - DaysFromCivil(1904, 1, 1);
    return std::uint32_t(std::uint64_t(days * 86400));
}

std::uint32_t TodayDateStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    // The two functions take their arguments in opposite order.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // The local calendar date without the time of day; tm_year counts from 1900 and tm_mon from 0.
    return DateStamp(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string FixedText(const char *bytes, std::size_t width)
{
    // A text that fills the whole width has no NUL, so the search must stop at width.
    const void *nul = std::memchr(bytes, 0, width);
    return std::string(bytes, nul ? std::size_t(static_cast<const char *>(nul) - bytes) : width);
}

void SetFixedText(char *bytes, std::size_t width, std::string_view text)
{
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    // Blanks go after the cut, so one that the cut leaves at the end goes too: "abc def" in a
    // width of 4 becomes "abc". Being a copy, kept survives the memset even if text points into
    // the same field.
    const std::string kept = RemoveTrailingBlanks(text.substr(0, std::min(text.size(), width)));
    // Clears the full width so that nothing of a longer old text stays behind the new one.
    std::memset(bytes, 0, width);
    std::memcpy(bytes, kept.data(), kept.size());
}

std::string RemoveTrailingBlanks(std::string_view text)
{
    // Only spaces count as blanks, not tabs; a text of nothing but spaces becomes empty.
    const std::size_t end = text.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view()
                                                     : text.substr(0, end + 1));
}

std::string DatabaseName(const DbHeader &header)
{
    return FixedText(header.name.data(), kNameWidth);
}

void SetDatabaseName(DbHeader &header, std::string_view text)
{
    SetFixedText(header.name.data(), kNameWidth, text);
}

} // namespace corvane
