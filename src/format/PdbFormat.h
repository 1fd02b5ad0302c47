// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace corvane {

inline constexpr std::size_t kHeaderSize = 78;
inline constexpr std::size_t kRecordEntrySize = 8;
inline constexpr std::size_t kAppInfoSize = 310;
inline constexpr std::size_t kAppInfoAreaSize = 512; // AppInfo block plus the zero bytes after it
inline constexpr std::size_t kNameWidth = 32;
inline constexpr std::size_t kCategoryLabelWidth = 16;
inline constexpr std::size_t kFieldLabelWidth = 16;
inline constexpr std::size_t kCategoryCount = 16;

// Capacities of the working store's texts, in bytes.
inline constexpr std::size_t kField1Capacity = 120;
inline constexpr std::size_t kField2Capacity = 121;
inline constexpr std::size_t kNotesCapacity = 4096;

// Category codes as the working store keeps them.
inline constexpr std::uint8_t kCategoryNone = 0;     // added without a category
inline constexpr std::uint8_t kCategoryUnfiled = 98; // file index 0

// The header image; numbers in host order, texts as the file's bytes. It is
// not a byte image of the file's header: the compiler pads it (sizeof is 80),
// so only EncodeHeader gives the 78 bytes and DecodeHeader reads them.
struct DbHeader {
    std::array<char, kNameWidth> name{};
    std::uint16_t attributes = 0;
    std::uint16_t version = 0;
    std::uint32_t creationDate = 0;
    std::uint32_t modificationDate = 0;
    std::uint32_t lastBackupDate = 0;
    std::uint32_t modificationNumber = 0;
    std::uint32_t appInfoOffset = 0;
    std::uint32_t sortInfoOffset = 0;
    std::array<char, 4> type{};
    std::array<char, 4> creator{};
    std::uint32_t uniqueIdSeed = 0;
    std::uint32_t nextRecordListId = 0;
    std::int16_t recordCount = 0;

    bool operator==(const DbHeader &) const = default;
};

// The AppInfo image, bytes in file order; nothing in it is ever converted.
struct AppInfoBlock {
    static constexpr std::size_t kFlagsOffset = 0;
    static constexpr std::size_t kLabelsOffset = 2;
    static constexpr std::size_t kUniqueIdsOffset = 258;
    static constexpr std::size_t kLastUniqueIdOffset = 274;
    static constexpr std::size_t kByte275 = 275;
    static constexpr std::size_t kByte277 = 277;
    static constexpr std::size_t kFieldLabel1Offset = 278;
    static constexpr std::size_t kFieldLabel2Offset = 294;

    std::array<std::uint8_t, kAppInfoSize> bytes{};

    // Category label k (0 = "Unfiled") up to its NUL, at most 16 bytes.
    std::string categoryLabel(std::size_t k) const;
    void setCategoryLabel(std::size_t k, std::string_view text);
    bool categoryFree(std::size_t k) const { return bytes[kLabelsOffset + 16 * k] == 0; }

    std::string fieldLabel1() const;
    std::string fieldLabel2() const;
    void setFieldLabel1(std::string_view text);
    void setFieldLabel2(std::string_view text);

    bool operator==(const AppInfoBlock &) const = default;
};

struct RecordEntry {
    std::uint32_t dataOffset = 0;
    std::uint8_t categoryCode = kCategoryUnfiled;
};

struct RecordTexts {
    std::string field1;
    std::string field2;
    std::string notes;

    bool operator==(const RecordTexts &) const = default;
};

// The decoders read exactly the bytes they are given and nothing else.
DbHeader DecodeHeader(std::span<const std::uint8_t, kHeaderSize> bytes);
std::array<std::uint8_t, kHeaderSize> EncodeHeader(const DbHeader &header);
RecordEntry DecodeRecordEntry(std::span<const std::uint8_t, kRecordEntrySize> bytes);
std::array<std::uint8_t, kRecordEntrySize> EncodeRecordEntry(std::uint32_t dataOffset,
                                                             std::uint8_t categoryCode);
RecordTexts DecodeRecordData(const std::uint8_t *bytes, std::size_t size);
// The same into strings that keep their memory from record to record.
void DecodeRecordData(const std::uint8_t *bytes, std::size_t size, std::string *field1,
                      std::string *field2, std::string *notes);
std::string EncodeRecordData(const RecordTexts &texts);
// The same at the end of out; returns the stored size of each text (with its
// NUL, 0 for an empty one).
std::array<std::size_t, 3> AppendRecordData(std::string &out, std::string_view field1,
                                            std::string_view field2, std::string_view notes);
std::size_t RecordDataSize(const RecordTexts &texts);
// A record's data as the pieces a file is written in: the three field
// offsets, then each text that is not empty, each followed by a NUL.
struct RecordPieces {
    std::array<std::uint8_t, 3> offsets{};
    std::array<std::string_view, 3> texts; // as stored, without their NULs
    std::size_t size() const;              // of the whole record's data
};
RecordPieces SplitRecordData(std::string_view field1, std::string_view field2,
                             std::string_view notes);
// A store text as a record holds it: up to its first NUL, cut to the capacity.
std::string_view StoredText(std::string_view text, std::size_t capacity);

std::uint8_t CategoryCodeFromIndex(std::uint8_t index); // 0 -> 98, k -> k + 1
std::uint8_t CategoryIndexFromCode(std::uint8_t code);  // 98 and 0 -> 0, k + 1 -> k

// Days from 1904-01-01 to the date, times 86400, low 32 bits.
std::uint32_t DateStamp(int year, int month, int day);
std::uint32_t TodayDateStamp(); // the host's local calendar date

// Fixed-width text: the text up to its first NUL (or the whole width).
std::string FixedText(const char *bytes, std::size_t width);
// The text with trailing blanks removed, NUL-filled to the width (cut to it).
void SetFixedText(char *bytes, std::size_t width, std::string_view text);
std::string RemoveTrailingBlanks(std::string_view text);

std::string DatabaseName(const DbHeader &header);
void SetDatabaseName(DbHeader &header, std::string_view text);

} // namespace corvane
