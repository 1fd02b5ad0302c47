#pragma once

#include "listfile/PdbFile.h"
#include "store/DocumentState.h"
#include "support/TestSupport.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Readable failure output for message texts.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace corvane::test {

// A List database file built byte by byte, independently of the writer: by
// default in the writer's layout, with hooks to break it.
struct PdbImage {
    struct Record {
        std::uint8_t attributes = 0;
        std::string data; // the record's bytes
    };

    std::string name = "Test list";
    std::string type = "DATA";
    std::string creator = "LSdb";
    std::uint16_t attributes = 0x0008;
    std::uint16_t version = 1;
    std::uint32_t dates = 0xB0000000u;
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

void Put16(std::string &out, std::uint16_t value);
void Put32(std::string &out, std::uint32_t value);
std::uint32_t Get32(const std::string &bytes, std::size_t at);

std::string ReadBytes(const QString &path);
QString WriteBytes(const QString &path, const std::string &bytes);
// Names in the folder other than the given ones (left-over temporary files).
QStringList OtherFiles(const QString &folder, const QStringList &known);

// A document with an open, empty working store in the test's folder, and
// the message boxes and file dialogs scripted.
class PdbTest : public TempDirTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void resetStore(); // a fresh, empty store
    bool importFile(const QString &path);
    bool newDatabase(const std::string &name = "New database");
    void addRecord(std::uint8_t category, const std::string &field1, const std::string &field2,
                   const std::string &notes);
    std::vector<WorkRecord> records(); // in storage order
    std::int64_t recordCount();

    DocumentState doc;
    ScriptedMessages messages;
    ScriptedFileDialogs dialogs;
};

} // namespace corvane::test
