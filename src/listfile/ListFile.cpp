// SPDX-License-Identifier: GPL-3.0-or-later
#include "listfile/ListFile.h"

#include "listfile/PdbFile.h"
#include "store/Document.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>

namespace corvane {

namespace {

constexpr std::size_t kRecordBufferSize = 4400;
constexpr std::uint32_t kSmallestFile = 79;
constexpr std::uint32_t kSmallestWithAppInfo = 388;
constexpr std::int64_t kMostRecords = 32767; // the header's count is signed 16-bit
constexpr std::size_t kAppInfoRestSize = kAppInfoAreaSize - kAppInfoSize;
// The header, a full record list, the AppInfo area and every record as large
// as the reader takes one.
constexpr std::uint64_t kLargestFile =
    kHeaderSize + 2 + kAppInfoAreaSize +
    std::uint64_t(kMostRecords) * (kRecordEntrySize + kRecordBufferSize);

std::int32_t SizeBetween(std::int64_t from, std::int64_t to)
{
    return std::int32_t(std::clamp<std::int64_t>(to - from,
                                                 std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

// How many bytes of a record to read: never beyond the file or the buffer.
// A size that is not positive (the list's offsets do not ascend) reads on
// to the end of the file; the texts still end at their NULs.
std::size_t BytesToRead(std::uint32_t offset, std::int32_t recSize, std::uint32_t fileSize)
{
    if (offset >= fileSize)
        return 0;
    const std::uint64_t available = fileSize - offset;
    const std::uint64_t wanted =
        recSize > 0 ? std::min<std::uint64_t>(std::uint64_t(recSize), available) : available;
    return std::size_t(std::min<std::uint64_t>(wanted, kRecordBufferSize));
}

// Where the records of a file go as they are read. begin() runs before the
// record list is read, and only for a file that has records.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual bool begin() = 0;
    // The header and the AppInfo block are read, the records come next.
    virtual void start(const DbHeader &, const AppInfoBlock &, std::uint32_t) {}
    virtual bool add(WorkRecord &record) = 0;
    virtual bool flush() { return true; } // what add() holds back goes in
    virtual bool end() = 0;
    virtual void abandon() = 0; // after a failure of the file
    virtual StoreError error() const = 0;
};

class StoreSink : public RecordSink {
public:
    StoreSink(Work &work, const AddedRecord &added) : m_work(work), m_added(added) {}
    bool begin() override { return m_work.beginBatch() || failed(); }
    bool add(WorkRecord &record) override
    {
        if (!m_work.queueAdd(record))
            return failed();
        if (m_added)
            m_added(record);
        return true;
    }
    bool flush() override { return m_work.finishQueue() || failed(); }
    bool end() override { return m_work.endBatch() || failed(); }
    void abandon() override
    {
        if (m_work.inBatch() && !m_work.endBatch() && m_work.inBatch())
            m_work.rollback();
    }
    StoreError error() const override { return m_error; }

private:
    bool failed()
    {
        m_error = m_work.lastError();
        if (m_work.inBatch())
            m_work.rollback();
        return false;
    }

    Work &m_work;
    const AddedRecord &m_added;
    StoreError m_error;
};

class VisitorSink : public RecordSink {
public:
    explicit VisitorSink(ListVisitor &visitor) : m_visitor(visitor) {}
    bool begin() override { return true; }
    void start(const DbHeader &header, const AppInfoBlock &info, std::uint32_t fileSize) override
    {
        m_visitor.start(header, info, fileSize);
    }
    bool add(WorkRecord &record) override
    {
        m_visitor.record(record);
        return true;
    }
    bool end() override { return true; }
    void abandon() override {}
    StoreError error() const override { return {}; }

private:
    ListVisitor &m_visitor;
};

class Collector : public ListVisitor {
public:
    explicit Collector(ListContents &contents) : m_contents(contents) {}
    void start(const DbHeader &header, const AppInfoBlock &, std::uint32_t fileSize) override
    {
        m_contents.records.reserve(std::size_t(std::max<std::int16_t>(header.recordCount, 0)));
        m_contents.fileSize = fileSize;
    }
    void record(const WorkRecord &record) override { m_contents.records.push_back(record); }

private:
    ListContents &m_contents;
};

// The reading of one List file, part by part, each failure giving the
// message of the part being read.
class ListReader {
public:
    ListReader(PdbFile &file, RecordSink &sink, ImportResult &result)
        : m_file(file), m_sink(sink), m_result(result)
    {
    }

    bool run(const std::string &fileName, DbHeader *header, AppInfoBlock *info,
             std::uint32_t *fileSize);

private:
    bool fail(ImportMessage message)
    {
        m_result.notices.push_back({message, m_file.lastError(), std::nullopt});
        return false;
    }
    bool failInBatch(ImportMessage message)
    {
        // A record held back that the store refuses was refused first.
        if (!m_sink.flush())
            return storeFailed();
        m_sink.abandon();
        return fail(message);
    }
    bool storeFailed()
    {
        m_result.notices.push_back({ImportMessage::Store, m_file.lastError(), m_sink.error()});
        return false;
    }
    bool readRecordList(int count);
    bool readAppInfo(int count, std::uint32_t offset, AppInfoBlock *info);
    bool readRecords();

    PdbFile &m_file;
    RecordSink &m_sink;
    ImportResult &m_result;
    std::uint32_t m_fileSize = 0;
    std::vector<RecordEntry> m_entries;
};

bool ListReader::run(const std::string &fileName, DbHeader *header, AppInfoBlock *info,
                     std::uint32_t *fileSize)
{
    if (!m_file.openForReading(fileName))
        return fail(ImportMessage::Open);
    std::uint64_t size = 0;
    if (!m_file.size(&size))
        return fail(ImportMessage::Open);
    // Refused before anything is read: its size would not even fit the
    // offsets of the record list.
    if (size > kLargestFile)
        return fail(ImportMessage::TooLarge);
    m_fileSize = *fileSize = std::uint32_t(size);
    if (m_fileSize == 0)
        return fail(ImportMessage::Empty);

    if (m_fileSize < kSmallestFile)
        return fail(ImportMessage::Short);
    std::array<std::uint8_t, kHeaderSize> bytes{};
    if (!m_file.read(bytes.data(), bytes.size()))
        return fail(ImportMessage::Header);
    if (std::memcmp(bytes.data() + 60, "DATA", 4) != 0)
        return fail(ImportMessage::Type);
    if (std::memcmp(bytes.data() + 64, "LSdb", 4) != 0)
        return fail(ImportMessage::Creator);
    *header = DecodeHeader(bytes);
    const int count = header->recordCount;

    // A negative count would add a record that no list entry describes.
    if (count < 0)
        return fail(ImportMessage::ListSize);
    if (count != 0) {
        if (m_fileSize < kHeaderSize + kRecordEntrySize * std::uint32_t(count))
            return fail(ImportMessage::ListSize);
        if (!readRecordList(count))
            return false;
    }
    if (!readAppInfo(count, header->appInfoOffset, info)) {
        m_sink.abandon();
        return false;
    }
    m_sink.start(*header, *info, m_fileSize);
    return count == 0 || readRecords();
}

bool ListReader::readRecordList(int count)
{
    if (!m_sink.begin())
        return storeFailed();
    m_entries.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        std::array<std::uint8_t, kRecordEntrySize> bytes{};
        if (!m_file.read(bytes.data(), bytes.size()))
            return failInBatch(ImportMessage::Entry);
        m_entries.push_back(DecodeRecordEntry(bytes));
    }
    return true;
}

bool ListReader::readAppInfo(int count, std::uint32_t offset, AppInfoBlock *info)
{
    if (m_fileSize < kSmallestWithAppInfo + kRecordEntrySize * std::uint32_t(count))
        return fail(ImportMessage::InfoSize);
    if (!m_file.seek(offset))
        return fail(ImportMessage::InfoSeek);
    // A block placed at the end of the file gives what lies there; the rest
    // stays zero.
    const std::size_t available =
        offset < m_fileSize ? std::min<std::size_t>(kAppInfoSize, m_fileSize - offset) : 0;
    if (available > 0 && !m_file.read(info->bytes.data(), available))
        return fail(ImportMessage::InfoRead);
    return true;
}

// Each record is as long as the distance to the next entry's offset, the
// last one reaching to the end of the file.
bool ListReader::readRecords()
{
    std::vector<std::uint8_t> buffer(kRecordBufferSize);
    WorkRecord record; // reused, so its texts keep their memory
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const RecordEntry &entry = m_entries[i];
        record.offset = std::int32_t(entry.dataOffset);
        record.catNr = entry.categoryCode;
        record.recSize =
            SizeBetween(entry.dataOffset, i + 1 < m_entries.size() ? m_entries[i + 1].dataOffset
                                                                   : std::int64_t(m_fileSize));
        const std::size_t count = BytesToRead(entry.dataOffset, record.recSize, m_fileSize);
        if (!m_file.seek(entry.dataOffset))
            return failInBatch(ImportMessage::RecordSeek);
        if (count > 0 && !m_file.read(buffer.data(), count))
            return failInBatch(ImportMessage::RecordRead);
        DecodeRecordData(buffer.data(), count, &record.field1, &record.field2, &record.notes);
        if (!m_sink.add(record))
            return storeFailed();
    }
    if (!m_sink.end())
        return storeFailed();
    return true;
}

// Runs the reader and closes the file, whose failure to close is a message
// of its own that leaves what was read loaded.
ImportResult Read(const std::string &fileName, RecordSink &sink, DbHeader *header,
                  AppInfoBlock *info, std::uint32_t *fileSize)
{
    ImportResult result;
    PdbFile file;
    result.loaded = ListReader(file, sink, result).run(fileName, header, info, fileSize);
    if (file.isOpen() && !file.close())
        result.notices.push_back({ImportMessage::Close, file.lastError(), std::nullopt});
    return result;
}

// The records follow the list, the two gap bytes and the AppInfo area.
std::uint32_t FirstDataOffset(std::int64_t count)
{
    return std::uint32_t(kHeaderSize + 2 + kAppInfoAreaSize) +
           std::uint32_t(kRecordEntrySize) * std::uint32_t(count);
}

class ListWriter {
public:
    ListWriter(Document &doc, PdbFile &file, ExportResult &result)
        : m_doc(doc), m_file(file), m_result(result)
    {
    }
    bool run(bool saveAs, const SaveTarget &chooseTarget);

private:
    bool fail(ExportMessage message)
    {
        m_result.notices.push_back({message, m_file.lastError(), std::nullopt});
        return false;
    }
    bool storeFailed(const StoreError &error)
    {
        m_result.notices.push_back({ExportMessage::Store, m_file.lastError(), error});
        return false;
    }
    bool writeRecords();
    void writeRecord(std::uint8_t catNr, std::string_view field1, std::string_view field2,
                     std::string_view notes);

    Document &m_doc;
    PdbFile &m_file;
    ExportResult &m_result;
    std::int64_t m_count = 0;
    // The records go out as they are read, through the file's one buffer;
    // their list entries, which come first in the file, are only known then.
    std::vector<std::uint8_t> m_entries;
    std::int64_t m_seen = 0;
    std::uint32_t m_dataOffset = 0;
    std::optional<ExportMessage> m_failed;
};

bool ListWriter::run(bool saveAs, const SaveTarget &chooseTarget)
{
    Work &work = m_doc.work();
    if (!work.count(&m_count))
        return storeFailed(work.lastError());
    if (m_count == 0)
        return fail(ExportMessage::Empty);
    if (m_count > kMostRecords)
        return fail(ExportMessage::TooManyRecords);

    if (saveAs || m_doc.pdbFileName().empty()) {
        if (!chooseTarget || !chooseTarget(m_doc))
            return false;
    }

    if (!m_file.create(m_doc.pdbFileName()))
        return fail(m_file.notRegular()          ? ExportMessage::NotAFile
                    : m_file.folderNotWritable() ? ExportMessage::FolderNotWritable
                                                 : ExportMessage::Open);

    const auto n = std::uint32_t(m_count);
    DbHeader header = m_doc.header();
    header.attributes = 8;
    header.creationDate = header.modificationDate = header.lastBackupDate = TodayDateStamp();
    header.recordCount = std::int16_t(n);
    header.appInfoOffset = std::uint32_t(kHeaderSize + 2) + std::uint32_t(kRecordEntrySize) * n;
    // No sort-info block and no further record list are written, so offsets
    // that a source file carried would point at record data.
    header.sortInfoOffset = 0;
    header.nextRecordListId = 0;
    m_doc.setHeader(header);
    const auto headerBytes = EncodeHeader(header);
    if (!m_file.write(headerBytes.data(), headerBytes.size()))
        return fail(ExportMessage::Header);

    // Held in place, rewritten once the records are out.
    const std::array<std::uint8_t, kRecordEntrySize> unknown{};
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!m_file.write(unknown.data(), unknown.size()))
            return fail(ExportMessage::Entry);
    }
    const std::uint8_t gap[2] = {0, 0};
    if (!m_file.write(gap, sizeof gap))
        return fail(ExportMessage::Gap);

    AppInfoBlock info = m_doc.appInfo();
    info.bytes[AppInfoBlock::kByte277] = 0xFF;
    info.bytes[AppInfoBlock::kByte275] = 0x80;
    m_doc.setAppInfo(info);
    if (!m_file.write(info.bytes.data(), info.bytes.size()))
        return fail(ExportMessage::Info);
    const std::array<std::uint8_t, kAppInfoRestSize> rest{};
    if (!m_file.write(rest.data(), rest.size()))
        return fail(ExportMessage::InfoRest);

    if (!writeRecords())
        return false;
    if (!m_file.rewrite(kHeaderSize, m_entries.data(), m_entries.size()))
        return fail(ExportMessage::Entry);
    return true;
}

// Each record as its field offsets, then each text with its NUL, the
// pieces in which the file has always been written.
void ListWriter::writeRecord(std::uint8_t catNr, std::string_view field1, std::string_view field2,
                             std::string_view notes)
{
    // A pass that sees more records than were counted has no entries left.
    if (m_failed || m_seen++ >= m_count)
        return;
    const auto entry = EncodeRecordEntry(m_dataOffset, catNr);
    m_entries.insert(m_entries.end(), entry.begin(), entry.end());
    const RecordPieces pieces = SplitRecordData(field1, field2, notes);
    m_dataOffset += std::uint32_t(pieces.size());
    if (!m_file.write(pieces.offsets.data(), pieces.offsets.size())) {
        m_failed = ExportMessage::Offsets;
        return;
    }
    static constexpr ExportMessage kTextMessages[3] = {ExportMessage::First, ExportMessage::Second,
                                                       ExportMessage::Notes};
    for (std::size_t k = 0; k < 3; ++k) {
        if (!pieces.texts[k].empty() && !m_file.writeText(pieces.texts[k])) {
            m_failed = kTextMessages[k];
            return;
        }
    }
}

// One pass over the store in a batch: the list entries and the record data
// come from the same records. A pass that sees another number of records
// than were counted would make the file inconsistent.
bool ListWriter::writeRecords()
{
    Work &work = m_doc.work();
    if (!work.beginBatch())
        return storeFailed(work.lastError());
    m_entries.reserve(std::size_t(m_count) * kRecordEntrySize);
    m_dataOffset = FirstDataOffset(m_count);
    const bool read = work.readTexts(
        [this](std::int64_t, std::uint8_t catNr, std::string_view field1, std::string_view field2,
               std::string_view notes) { writeRecord(catNr, field1, field2, notes); });
    if (m_failed) {
        work.endBatch();
        return fail(*m_failed);
    }
    if (!read) {
        const StoreError error = work.lastError();
        work.endBatch();
        return storeFailed(error);
    }
    if (!work.endBatch())
        return storeFailed(work.lastError());
    if (m_seen != m_count)
        return storeFailed(
            StoreError{kErrStore, "The records changed while they were saved", 0, {}});
    return true;
}

} // namespace

QString NoticeText(const ImportNotice &notice, const std::string &fileName)
{
    return ImportMessageText(notice.message, fileName, notice.errorNumber,
                             notice.store ? &*notice.store : nullptr);
}

QString NoticeText(const ExportNotice &notice, const std::string &fileName)
{
    return ExportMessageText(notice.message, fileName, notice.errorNumber,
                             notice.store ? &*notice.store : nullptr);
}

void FillNewDatabase(Document &doc)
{
    DbHeader header = doc.header();
    SetDatabaseName(header, "New database");
    header.attributes = 8;
    std::memcpy(header.type.data(), "DATA", 4);
    std::memcpy(header.creator.data(), "LSdb", 4);

    AppInfoBlock info = doc.appInfo();
    info.bytes.fill(0);
    info.bytes[AppInfoBlock::kFlagsOffset] = 0x00;
    info.bytes[AppInfoBlock::kFlagsOffset + 1] = 0x0E;
    info.setCategoryLabel(0, "Unfiled");
    const std::uint8_t uniqueIds[kCategoryCount] = {0, 16, 17, 18, 4,  5,  6,  7,
                                                    8, 9,  10, 11, 12, 13, 14, 15};
    std::copy(std::begin(uniqueIds), std::end(uniqueIds),
              info.bytes.begin() + AppInfoBlock::kUniqueIdsOffset);
    info.bytes[AppInfoBlock::kByte275] = 0x80;
    info.setFieldLabel1("Field 1");
    info.setFieldLabel2("Field 2");
    doc.setImages(header, info);
}

ImportResult LoadListFile(Document &doc, const AddedRecord &added)
{
    StoreSink sink(doc.work(), added);
    doc.setPdbFileOpen(false);
    DbHeader header = doc.header();
    AppInfoBlock info = doc.appInfo();
    std::uint32_t fileSize = doc.pdbFileSize();
    ImportResult result = Read(doc.pdbFileName(), sink, &header, &info, &fileSize);
    doc.setImages(header, info);
    doc.setPdbFileSize(fileSize);
    return result;
}

void ListVisitor::start(const DbHeader &, const AppInfoBlock &, std::uint32_t) {}

ImportResult ReadListFile(const std::string &fileName, ListVisitor &visitor)
{
    VisitorSink sink(visitor);
    DbHeader header;
    AppInfoBlock info;
    std::uint32_t fileSize = 0;
    return Read(fileName, sink, &header, &info, &fileSize);
}

ImportResult ReadListFile(const std::string &fileName, ListContents *contents)
{
    *contents = ListContents();
    Collector collector(*contents);
    VisitorSink sink(collector);
    return Read(fileName, sink, &contents->header, &contents->info, &contents->fileSize);
}

ExportResult SaveListFile(Document &doc, bool saveAs, const SaveTarget &chooseTarget)
{
    ExportResult result;
    PdbFile file;
    bool written = ListWriter(doc, file, result).run(saveAs, chooseTarget);
    if (file.isOpen()) {
        // Only a complete file replaces the target; an incomplete one is
        // dropped so the previous file stays as it was.
        const bool closed = written ? file.close() : file.discard();
        if (!closed) {
            result.notices.push_back({ExportMessage::Close, file.lastError(), std::nullopt});
            written = false;
        }
    }
    doc.setPdbFileOpen(false);
    result.written = written;
    return result;
}

} // namespace corvane
