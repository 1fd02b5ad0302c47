#include "support/TestPdb.h"

#include <cstring>

namespace corvane::test {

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
    for (std::size_t k = 0; k < kCategoryCount; ++k)
        info.bytes[AppInfoBlock::kUniqueIdsOffset + k] = std::uint8_t(k == 0 ? 0 : 20 + k);
    info.bytes[AppInfoBlock::kLastUniqueIdOffset] = 22;
    info.setFieldLabel1("Title");
    info.setFieldLabel2("Author");
    return info;
}

void Put32(std::string &bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = char(value >> (24 - 8 * i));
}

std::uint32_t Get32(const std::string &bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | std::uint8_t(bytes[at + std::size_t(i)]);
    return value;
}

std::string BuildPdb(DbHeader header, const AppInfoBlock &info,
                     const std::vector<TestRecord> &records)
{
    const std::size_t n = records.size();
    header.recordCount = std::int16_t(n);
    header.appInfoOffset = std::uint32_t(80 + 8 * n);
    const auto encoded = EncodeHeader(header);
    std::string bytes(encoded.begin(), encoded.end());
    std::uint32_t offset = std::uint32_t(592 + 8 * n);
    for (const TestRecord &record : records) {
        std::string entry(8, '\0');
        Put32(entry, 0, offset);
        entry[4] = char(record.attributes);
        bytes += entry;
        offset += std::uint32_t(record.data.size());
    }
    bytes += std::string(2, '\0');
    bytes.append(reinterpret_cast<const char *>(info.bytes.data()), info.bytes.size());
    bytes += std::string(202, '\0');
    for (const TestRecord &record : records)
        bytes += record.data;
    return bytes;
}

} // namespace corvane::test
