// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/PdbFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace corvane {
namespace {

// Pins down the byte layout of the PDB format: header, record entries, record data, date stamps
// and the fixed-width texts of the app info block. Most tests hold tables of exact bytes next to
// the values they stand for, and run the encoder, the decoder or both over them. Random records
// and texts then check the limits that the tables cannot cover. Decoding of record data goes
// through a helper that copies the bytes to a block of their own size. The test of today's date
// changes the process's time zone for a moment and puts it back.
std::vector<std::uint8_t> Bytes(std::string_view text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Decodes from a heap block of exactly the record's size, so that the
// address sanitizer sees any read past its end.
RecordTexts DecodeExact(const std::vector<std::uint8_t> &bytes)
{
    // An empty record gets a block of one byte, but the decoder is still told a length of 0.
    std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[bytes.size() ? bytes.size() : 1]);
    if (!bytes.empty())
        std::memcpy(block.get(), bytes.data(), bytes.size());
    return DecodeRecordData(block.get(), bytes.size());
}

TEST(PdbFormatHeader, EncodesBigEndianAndDecodesBack)
{
    // The numbers are chosen so that their bytes count up from 1 through the encoded header, which
    // shows a swapped, missing or misplaced byte at once.
    DbHeader header;
    SetDatabaseName(header, "Shopping");
    header.attributes = 0x0102;
    header.version = 0x0304;
    header.creationDate = 0x05060708;
    header.modificationDate = 0x090A0B0C;
    header.lastBackupDate = 0x0D0E0F10;
    header.modificationNumber = 0x11121314;
    header.appInfoOffset = 0x15161718;
    header.sortInfoOffset = 0x191A1B1C;
    std::memcpy(header.type.data(), "DATA", 4);
    std::memcpy(header.creator.data(), "LSdb", 4);
    header.uniqueIdSeed = 0x1D1E1F20;
    header.nextRecordListId = 0x21222324;
    header.recordCount = 0x2526;
    const DbHeader before = header;

    const auto bytes = EncodeHeader(header);
    // Encoding must leave the header as it was and give the same bytes when repeated.
    EXPECT_EQ(header, before);
    EXPECT_EQ(EncodeHeader(header), bytes);

    EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes.data()), 9),
              std::string("Shopping\0", 9));
    EXPECT_EQ(bytes[31], 0);
    // Byte 36, for example, is the high byte of creationDate and must be 36 - 31 = 5.
    for (std::size_t i = 32; i < 60; ++i)
        EXPECT_EQ(bytes[i], i - 31) << "byte " << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(bytes.data() + 60), 8), "DATALSdb");
    // Type and creator take eight bytes without counting on, so the difference grows from 31 to
    // 39: byte 68 is 29, or 0x1D.
    for (std::size_t i = 68; i < 78; ++i)
        EXPECT_EQ(bytes[i], i - 39) << "byte " << i;

    EXPECT_EQ(DecodeHeader(bytes), header);
}

TEST(PdbFormatHeader, RecordCountIsSignedAndNameKeepsAllBytes)
{
    std::array<std::uint8_t, kHeaderSize> bytes{};
    std::memset(bytes.data(), 'N', kNameWidth);
    // 0xFFFE read as a signed 16-bit number is -2. Decoding keeps the odd count as it is, and
    // encoding gives the same two bytes again.
    bytes[76] = 0xFF;
    bytes[77] = 0xFE;
    const DbHeader header = DecodeHeader(bytes);
    EXPECT_EQ(header.recordCount, -2);
    EXPECT_EQ(DatabaseName(header), std::string(32, 'N'));
    EXPECT_EQ(EncodeHeader(header), bytes);
}

TEST(PdbFormatEntry, CategoryIndexAndCodeMapping)
{
    struct Case {
        std::uint8_t attributes;
        std::uint8_t code;
        std::uint8_t writtenBack;
    };
    // The low four bits are the category index: 0 becomes code 98, any other index becomes index +
    // 1. The high four bits are dropped, so 0xF3 gives index 3, code 4, and is written back as
    // 0x03.
    const Case cases[] = {
        {0x00, 98, 0x00}, {0x01, 2, 0x01}, {0x05, 6, 0x05},  {0x0F, 16, 0x0F},
        {0x90, 98, 0x00}, {0xF3, 4, 0x03}, {0x4F, 16, 0x0F},
    };
    for (const Case &c : cases) {
        const std::uint8_t raw[8] = {0x00, 0x01, 0x02, 0x03, c.attributes, 0xAA, 0xBB, 0xCC};
        const RecordEntry entry = DecodeRecordEntry(raw);
        EXPECT_EQ(entry.dataOffset, 0x00010203u);
        EXPECT_EQ(entry.categoryCode, c.code) << int(c.attributes);
        const auto out = EncodeRecordEntry(entry.dataOffset, entry.categoryCode);
        // The last three bytes are written as 0 whatever the entry held when it was read.
        const std::array<std::uint8_t, 8> expected = {0x00,          0x01, 0x02, 0x03,
                                                      c.writtenBack, 0,    0,    0};
        EXPECT_EQ(out, expected) << int(c.attributes);
    }
}

TEST(PdbFormatEntry, CodesWithoutAFileIndexAreWrittenAsUnfiled)
{
    EXPECT_EQ(EncodeRecordEntry(600, 0)[4], 0x00);
    EXPECT_EQ(EncodeRecordEntry(600, 98)[4], 0x00);
    EXPECT_EQ(EncodeRecordEntry(600, 16)[4], 0x0F);
    // Codes 2 to 16 and 98 have an index. The values here lie next to those limits or far from
    // them, and each falls back to index 0.
    for (int code : {1, 17, 50, 97, 99, 200, 255})
        EXPECT_EQ(EncodeRecordEntry(600, std::uint8_t(code))[4], 0x00) << code;
    for (int index = 0; index < 16; ++index)
        EXPECT_EQ(CategoryIndexFromCode(CategoryCodeFromIndex(std::uint8_t(index))), index);
    // An offset with its top bit set must come back unchanged, not as a negative number.
    const auto big = EncodeRecordEntry(0xFEDCBA98u, 5);
    EXPECT_EQ(big[0], 0xFE);
    EXPECT_EQ(big[3], 0x98);
    EXPECT_EQ(DecodeRecordEntry(big).dataOffset, 0xFEDCBA98u);
}

TEST(PdbFormatRecord, EncodesTheOffsetsAndTexts)
{
    struct Case {
        RecordTexts texts;
        std::string bytes;
    };
    // Three offset bytes come first, then each text that is not empty with a NUL after it. An
    // empty text has offset 0 and takes no bytes. For "ab", "cde" and "fghi" the offsets are 3, 3
    // + 2 + 1 = 6 and 6 + 3 + 1 = 10, written as octal 12, and the size is 10 + 4 + 1 = 15.
    const Case cases[] = {
        {{"", "", ""}, std::string("\0\0\0", 3)},
        {{"", "abc", ""}, std::string("\0\3\0abc\0", 7)},
        {{"hello", "", ""}, std::string("\3\0\0hello\0", 9)},
        {{"", "seven77", ""}, std::string("\0\3\0seven77\0", 11)},
        {{"ab", "cde", "fghi"}, std::string("\3\6\12ab\0cde\0fghi\0", 15)},
        {{"", "", "line\nnext"}, std::string("\0\0\3line\nnext\0", 13)},
        {{"a\0hidden", "", ""}, std::string("\3\0\0a\0", 5)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EncodeRecordData(c.texts), c.bytes);
        EXPECT_EQ(RecordDataSize(c.texts), c.bytes.size());
    }
}

TEST(PdbFormatRecord, FullFieldsGiveTheLargestOffsets)
{
    const RecordTexts texts{std::string(120, 'a'), std::string(121, 'b'), std::string(4096, 'c')};
    const std::string bytes = EncodeRecordData(texts);
    // The second text starts at 3 + 121 = 124, the note at 124 + 122 = 246, and the record ends at
    // 246 + 4097 = 4343. As 246 is the largest offset that can occur, one byte is enough.
    EXPECT_EQ(std::uint8_t(bytes[0]), 3);
    EXPECT_EQ(std::uint8_t(bytes[1]), 124);
    EXPECT_EQ(std::uint8_t(bytes[2]), 246);
    EXPECT_EQ(bytes.size(), 4343u);
    EXPECT_EQ(DecodeExact(Bytes(bytes)), texts);

    // Texts beyond the store's capacity are cut so every offset still fits.
    const RecordTexts over{std::string(300, 'a'), std::string(300, 'b'), std::string(5000, 'c')};
    EXPECT_EQ(EncodeRecordData(over), bytes);
    EXPECT_EQ(RecordDataSize(over), 4343u);
}

TEST(PdbFormatRecord, DecodingStaysInsideTheRecord)
{
    struct Case {
        const char *name;
        std::string bytes;
        RecordTexts texts;
    };
    // A first byte other than 0 only says that the first text is there; it starts at byte 3 even
    // if the value is 7. The other two bytes are real offsets, and one at or past the end gives an
    // empty text. A text ends at its NUL, at the end of the record or at the field's capacity,
    // whichever comes first. Fields may overlap: offsets 3, 4 and 5 over "abc" give "abc", "bc"
    // and "c".
    const Case cases[] = {
        {"empty record", std::string(), {}},
        {"one byte", std::string("\3", 1), {}},
        {"two bytes", std::string("\3\3", 2), {}},
        {"three zero bytes", std::string("\0\0\0", 3), {}},
        {"offsets only", std::string("\3\4\5", 3), {}},
        {"lone NULs of another writer", std::string("\3\4\5\0\0\0", 6), {}},
        {"first offset value ignored", std::string("\7\0\0abc\0", 7), {"abc", "", ""}},
        {"no NUL at the end", std::string("\3\0\0abc", 6), {"abc", "", ""}},
        {"second at the end", std::string("\0\5\0ab", 5), {}},
        {"second beyond the end", std::string("\0\xFF\0ab", 5), {}},
        {"note beyond the end",
         std::string("\0\0\xFA"
                     "ab",
                     5),
         {}},
        {"note in the offset bytes", std::string("\0\0\2", 3), {"", "", "\2"}},
        {"second only", std::string("\0\3\0abc\0", 7), {"", "abc", ""}},
        {"overlapping fields", std::string("\3\4\5abc\0", 7), {"abc", "bc", "c"}},
        {"first field of 150",
         std::string("\3\0\0", 3) + std::string(150, 'x') + '\0',
         {std::string(120, 'x'), "", ""}},
        {"second field of 150",
         std::string("\0\3\0", 3) + std::string(150, 'y'),
         {"", std::string(121, 'y'), ""}},
        {"note of 4300",
         std::string("\0\0\3", 3) + std::string(4300, 'z'),
         {"", "", std::string(4096, 'z')}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecodeExact(Bytes(c.bytes)), c.texts) << c.name;
}

TEST(PdbFormatRecord, RandomRecordsDecodeWithinTheirBytes)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::uint8_t> bytes(random() % 300);
        // About a quarter of the bytes are forced to 0, so that missing fields and ends of text
        // come up often.
        for (std::uint8_t &b : bytes)
            b = random() % 4 == 0 ? 0 : std::uint8_t(random());
        const RecordTexts texts = DecodeExact(bytes);
        const std::pair<const std::string *, std::size_t> fields[] = {
            {&texts.field1, kField1Capacity},
            {&texts.field2, kField2Capacity},
            {&texts.notes, kNotesCapacity}};
        for (int f = 0; f < 3; ++f) {
            const std::string &text = *fields[f].first;
            ASSERT_LE(text.size(), fields[f].second);
            ASSERT_EQ(text.find('\0'), std::string::npos);
            // The offset byte is looked up only after this test, since a record shorter than three
            // bytes may not have one.
            if (text.empty())
                continue;
            const std::size_t start = f == 0 ? 3 : bytes[f];
            ASSERT_LE(start + text.size(), bytes.size());
            ASSERT_EQ(std::memcmp(bytes.data() + start, text.data(), text.size()), 0);
        }
    }
}

TEST(PdbFormatRecord, RandomTextsSurviveEncodeAndDecode)
{
    std::mt19937 random(7);
    // Zero bytes are left out because a text ends at the first one. About a third of the texts are
    // emptied, so that records with missing fields are common.
    auto text = [&](std::size_t maxLength) {
        std::string out(random() % (maxLength + 1), ' ');
        for (char &c : out)
            c = char(1 + random() % 255);
        return random() % 3 == 0 ? std::string() : out;
    };
    for (int round = 0; round < 500; ++round) {
        // A braced list is evaluated from left to right, so the seed fixes which text goes into
        // which field.
        const RecordTexts texts{text(kField1Capacity), text(kField2Capacity), text(kNotesCapacity)};
        const std::string bytes = EncodeRecordData(texts);
        ASSERT_EQ(bytes.size(), RecordDataSize(texts));
        ASSERT_EQ(DecodeExact(Bytes(bytes)), texts);
    }
}

TEST(PdbFormatDate, DateStampOfKnownDates)
{
    struct Case {
        int year, month, day;
        std::uint32_t stamp;
    };
    // Stamps count seconds from 1 January 1904 and keep 32 bits. 1 March 1904 is 31 + 29 = 60 days
    // on. 1 January 2041 is 50040 days on, or 4323456000 seconds, which leaves 28488704 once 2^32
    // is taken off.
    const Case cases[] = {
        {1904, 1, 1, 0},           {1904, 1, 2, 86400},
        {1904, 3, 1, 60 * 86400}, // 1904 is a leap year
        {1970, 1, 1, 2082844800u}, {2000, 1, 1, 3029529600u},
        {2040, 2, 6, 4294944000u}, {2040, 2, 7, 63104}, // 4295030400 keeps its low 32 bits
        {2041, 1, 1, 28488704},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DateStamp(c.year, c.month, c.day), c.stamp)
            << c.year << "-" << c.month << "-" << c.day;
}

// Sets TZ for one test and puts the previous value back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char *zone)
    {
        // The text is copied before setenv runs, as the pointer from getenv may not outlive that
        // call.
        const char *previous = std::getenv("TZ");
        // An unset TZ and an empty one mean different things, so the destructor has to know which
        // it was.
        m_hadPrevious = previous != nullptr;
        if (m_hadPrevious)
            m_previous = previous;
        setenv("TZ", zone, 1);
        // The C library takes over the new zone when tzset reads TZ again.
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_hadPrevious)
            setenv("TZ", m_previous.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // A copy would put the old zone back a second time, perhaps while another zone is meant to be
    // in force.
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    std::string m_previous;
    bool m_hadPrevious = false;
};

// The date at a fixed offset from UTC, without the time zone machinery.
std::uint32_t StampAtOffset(std::time_t when, int offsetHours)
{
    // Moving the time itself and then reading it as UTC gives the local date: time 0 with offset
    // -12 falls on 31 December 1969.
    const std::time_t shifted = when + std::time_t(offsetHours) * 3600;
    std::tm date{};
    gmtime_r(&shifted, &date);
    // The tm fields count years from 1900 and months from 0, while DateStamp takes the calendar's
    // numbers.
    return DateStamp(date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
}

TEST(PdbFormatDate, TodayIsTheLocalCalendarDate)
{
    // A zone whose date differs from UTC's right now, so that a UTC date
    // cannot pass: UTC-12 is still on the day before until noon UTC, UTC+14
    // is already on the next day from 10:00 UTC. The rules are those of
    // Etc/GMT+12 and Etc/GMT-14, written out so that no zone database is needed.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // At 11:59 UTC, twelve hours back is 23:59 of the day before; at 12:00 UTC, fourteen hours on
    // is 02:00 of the next day.
    const bool morning = utc.tm_hour < 12;
    const int offsetHours = morning ? -12 : 14;
    ASSERT_NE(StampAtOffset(now, offsetHours), StampAtOffset(now, 0));

    std::uint32_t stamp = 0;
    std::time_t after = 0;
    {
        // The sign in a POSIX zone text is turned round: +12 after the name means twelve hours
        // behind UTC. The inner block ends the changed zone before the checks below run.
        ScopedTimeZone zone(morning ? "<-12>+12" : "<+14>-14");
        stamp = TodayDateStamp();
        after = std::time(nullptr);
    }
    // Midnight in the chosen zone may pass between the two clock readings, so the date of either
    // one is right.
    EXPECT_TRUE(stamp == StampAtOffset(now, offsetHours) ||
                stamp == StampAtOffset(after, offsetHours))
        << stamp;
}

TEST(PdbFormatText, FixedWidthTexts)
{
    char field[8];
    SetFixedText(field, sizeof field, "ab  ");
    // The array starts uninitialized, so this also shows that the rest of the width is filled with
    // NULs.
    EXPECT_EQ(std::string(field, 8), std::string("ab\0\0\0\0\0\0", 8));
    EXPECT_EQ(FixedText(field, sizeof field), "ab");

    SetFixedText(field, sizeof field, "12345678");
    EXPECT_EQ(std::string(field, 8), "12345678");
    EXPECT_EQ(FixedText(field, sizeof field), "12345678");

    // Nine characters are cut to eight, "1234567 ", and the blank that is now last goes too. The
    // cut therefore has to come before the blanks are removed.
    SetFixedText(field, sizeof field, "1234567 9");
    EXPECT_EQ(FixedText(field, sizeof field), "1234567");

    // Blanks between other characters are kept.
    SetFixedText(field, sizeof field, "abc   d");
    EXPECT_EQ(FixedText(field, sizeof field), "abc   d");

    SetFixedText(field, sizeof field, "      ");
    EXPECT_EQ(std::string(field, 8), std::string(8, '\0'));

    EXPECT_EQ(RemoveTrailingBlanks("  a b  "), "  a b");
    EXPECT_EQ(RemoveTrailingBlanks("   "), "");
}

TEST(PdbFormatText, AppInfoLabels)
{
    AppInfoBlock info;
    info.setCategoryLabel(0, "Unfiled");
    info.setCategoryLabel(15, "Sixteen chars!!!");
    info.setFieldLabel1("Name   ");
    info.setFieldLabel2("Telephone number too long");
    EXPECT_EQ(info.categoryLabel(0), "Unfiled");
    EXPECT_EQ(info.categoryLabel(15), "Sixteen chars!!!");
    // Category 1 was given no label in this new block, so it counts as free.
    EXPECT_TRUE(info.categoryFree(1));
    EXPECT_FALSE(info.categoryFree(15));
    EXPECT_EQ(info.fieldLabel1(), "Name");
    // The label is cut to its 16 bytes.
    EXPECT_EQ(info.fieldLabel2(), "Telephone number");
    EXPECT_EQ(info.bytes[2], 'U');
    // Category labels start at byte 2 and are 16 bytes wide, so label 15 starts at 2 + 240 = 242
    // and ends at 257. The field labels start at 278 and 294.
    EXPECT_EQ(info.bytes[2 + 16 * 15], 'S');
    EXPECT_EQ(info.bytes[278 + 4], 0);
    EXPECT_EQ(info.bytes[294], 'T');
    // Labels do not spill into their neighbours.
    EXPECT_EQ(info.bytes[258], 0);
    // Byte 293 is the last of the first field label, right before the second one.
    EXPECT_EQ(info.bytes[278 + 15], 0);
    // Indexes end at 15. A label 16 would start at byte 258, behind the table, so setting it does
    // nothing and reading it gives an empty text.
    info.setCategoryLabel(16, "ignored");
    EXPECT_EQ(info.categoryLabel(16), "");
}

} // namespace
} // namespace corvane
