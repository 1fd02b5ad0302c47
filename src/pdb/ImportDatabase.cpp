/*
 * Fills a document either with a blank database or with the contents of a Palm database file: the
 * header and application block go into the document, and one row per record into its working
 * store. A file is taken in steps that must keep their order: the header and record list, which
 * give the rows their offsets and sizes; the application block; then the record data, read by
 * walking the stored rows. Each of the two passes over the store runs in its own batch. File and
 * store failures are shown where they arise, so a false result travels up without a further
 * message.
 */
#include "pdb/ImportDatabase.h"

#include "pdb/PdbFile.h"
#include "pdb/PdbFormat.h"
#include "pdb/PdbMessages.h"
#include "widgets/BusyCursor.h"
#include "widgets/FileDialogs.h"
#include "store/DocumentState.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace corvane {

namespace {

// Caps what is read of one record; bytes beyond it are not decoded.
constexpr std::size_t kRecordBufferSize = 4400;
constexpr std::uint32_t kSmallestFile = 79;
// The least size for a file without records; readAppInfo adds the size of one list entry for each
// record.
constexpr std::uint32_t kSmallestWithAppInfo = 388;

void FillNewDatabase(DocumentState &doc)
{
    DbHeader &header = doc.dbHeader;
    SetDatabaseName(header, "New database");
    header.attributes = 8;
    // The same type and creator that OpenImport::run demands of a file, four bytes each and copied
    // without a terminating NUL.
    std::memcpy(header.type.data(), "DATA", 4);
    std::memcpy(header.creator.data(), "LSdb", 4);

    AppInfoBlock &info = doc.appInfoBlock;
    info.bytes.fill(0);
    info.bytes[AppInfoBlock::kFlagsOffset] = 0x00;
    info.bytes[AppInfoBlock::kFlagsOffset + 1] = 0x0E;
    info.setCategoryLabel(0, "Unfiled");
    // Slots 1 to 3 get 16, 17 and 18 and the others their own index, so the sixteen ids are
    // distinct.
    const std::uint8_t uniqueIds[kCategoryCount] = {0, 16, 17, 18, 4,  5,  6,  7,
                                                    8, 9,  10, 11, 12, 13, 14, 15};
    std::copy(std::begin(uniqueIds), std::end(uniqueIds),
              info.bytes.begin() + AppInfoBlock::kUniqueIdsOffset);
    info.bytes[AppInfoBlock::kByte275] = 0x80;
    info.setFieldLabel1("Field 1");
    info.setFieldLabel2("Field 2");
}

bool NewDatabase(DocumentState &doc, const SetupDialog &setupDialog)
{
    FillNewDatabase(doc);
    // Without a dialog nobody confirmed the new database.
    const bool confirmed = setupDialog ? setupDialog(doc) : false;
    // The dialog works on the document itself, so the name and labels go through their setters
    // once more after it, whatever its answer was.
    SetDatabaseName(doc.dbHeader, DatabaseName(doc.dbHeader));
    doc.appInfoBlock.setFieldLabel1(doc.appInfoBlock.fieldLabel1());
    doc.appInfoBlock.setFieldLabel2(doc.appInfoBlock.fieldLabel2());
    return confirmed;
}

// Subtracts in 64 bits, because two 32-bit offsets can lie further apart than the signed result
// can hold, and clamps before the cast. Offsets 500 and then 300 give -200, which BytesToRead
// treats as an unknown size.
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
    // Must come first: the unsigned subtraction below would wrap for an offset past the end.
    if (offset >= fileSize)
        return 0;
    const std::uint64_t available = fileSize - offset;
    // With offset 1000 in a file of 1100 bytes, a size of 40 reads 40 bytes, while sizes of 200
    // and -5 both read the 100 that are left.
    const std::uint64_t wanted =
        recSize > 0 ? std::min<std::uint64_t>(std::uint64_t(recSize), available) : available;
    return std::size_t(std::min<std::uint64_t>(wanted, kRecordBufferSize));
}

// One load of one file. It holds references, so the document and the file must outlive it, and it
// leaves the file open for ImportDatabase to close.
class OpenImport {
public:
    OpenImport(DocumentState &doc, PdbFile &file) : m_doc(doc), m_file(file) {}
    bool run();

private:
    bool fail(ImportMessage message)
    {
        ShowImportMessage(message, m_doc.pdbFileName, m_file.lastError());
        return false;
    }
    bool storeFailed()
    {
        // Copied before the rollback, so that the message names the error of the call that failed.
        const StoreError error = m_doc.work.lastError();
        if (m_doc.work.inBatch())
            m_doc.work.rollback();
        ShowImportMessage(ImportMessage::Store, m_doc.pdbFileName, m_file.lastError(), &error);
        return false;
    }
    // Ends the batch on a failure of the file, keeping what was stored.
    bool failInBatch(ImportMessage message)
    {
        m_doc.work.endBatch();
        return fail(message);
    }
    bool readRecordList(int count);
    bool readAppInfo(int count);
    bool readRecords();

    DocumentState &m_doc;
    PdbFile &m_file;
};

bool OpenImport::run()
{
    if (!m_file.openForReading(m_doc.pdbFileName))
        return fail(ImportMessage::Open);
    // From here on ImportDatabase closes the file, whatever this function returns.
    m_doc.pdbFileOpen = true;
    std::uint64_t size = 0;
    if (!m_file.size(&size))
        return fail(ImportMessage::Open);
    m_doc.pdbFileSize = std::uint32_t(size);
    const std::uint32_t fileSize = m_doc.pdbFileSize;
    if (fileSize == 0)
        return fail(ImportMessage::Empty);

    if (fileSize < kSmallestFile)
        return fail(ImportMessage::Short);
    std::array<std::uint8_t, kHeaderSize> header{};
    if (!m_file.read(header.data(), header.size()))
        return fail(ImportMessage::Header);
    if (std::memcmp(header.data() + 60, "DATA", 4) != 0)
        return fail(ImportMessage::Type);
    if (std::memcmp(header.data() + 64, "LSdb", 4) != 0)
        return fail(ImportMessage::Creator);
    // Decoded after the type and creator have matched, so a file of another kind leaves the
    // document's header at its defaults.
    m_doc.dbHeader = DecodeHeader(header);
    const int count = m_doc.dbHeader.recordCount;

    // A negative count would add a record that no list entry describes.
    if (count < 0)
        return fail(ImportMessage::ListSize);
    if (count != 0) {
        // Checked before the store is touched, so a count too large for the file fails without
        // leaving rows behind.
        if (fileSize < kHeaderSize + kRecordEntrySize * std::uint32_t(count))
            return fail(ImportMessage::ListSize);
        if (!readRecordList(count))
            return false;
    }
    if (!readAppInfo(count))
        return false;
    if (count != 0 && !readRecords())
        return false;
    return true;
}

// Stores one row per list entry. An entry has no size of its own, so each row waits in the buffer
// until the next offset is known: offsets 400 and 460 in a file of 500 bytes give sizes 60 and 40.
// It reads on from where the header ended, so no seek may come between the two.
bool OpenImport::readRecordList(int count)
{
    Work &work = m_doc.work;
    if (!work.beginBatch())
        return storeFailed();
    work.clearBuffer();
    std::uint32_t previous = 0;
    for (int i = 0; i < count; ++i) {
        std::array<std::uint8_t, kRecordEntrySize> bytes{};
        if (!m_file.read(bytes.data(), bytes.size()))
            return failInBatch(ImportMessage::Entry);
        const RecordEntry entry = DecodeRecordEntry(bytes);
        WorkRecord &record = work.buffer();
        if (i > 0) {
            record.recSize = SizeBetween(previous, entry.dataOffset);
            if (!work.add())
                return storeFailed();
        }
        record.offset = std::int32_t(entry.dataOffset);
        record.catNr = entry.categoryCode;
        previous = entry.dataOffset;
    }
    // The last entry has no successor, so the end of the file bounds it. This adds a row
    // unconditionally, which is why run calls here with a nonzero count only.
    work.buffer().recSize = SizeBetween(previous, m_doc.pdbFileSize);
    if (!work.add())
        return storeFailed();
    if (!work.endBatch())
        return storeFailed();
    return true;
}

bool OpenImport::readAppInfo(int count)
{
    const std::uint32_t fileSize = m_doc.pdbFileSize;
    if (fileSize < kSmallestWithAppInfo + kRecordEntrySize * std::uint32_t(count))
        return fail(ImportMessage::InfoSize);
    const std::uint32_t offset = m_doc.dbHeader.appInfoOffset;
    if (!m_file.seek(offset))
        return fail(ImportMessage::InfoSeek);
    // A block placed at the end of the file gives what lies there; the rest
    // stays zero.
    const std::size_t available =
        offset < fileSize ? std::min<std::size_t>(kAppInfoSize, fileSize - offset) : 0;
    if (available > 0 && !m_file.read(m_doc.appInfoBlock.bytes.data(), available))
        return fail(ImportMessage::InfoRead);
    return true;
}

bool OpenImport::readRecords()
{
    Work &work = m_doc.work;
    if (!work.beginBatch())
        return storeFailed();
    if (!work.setOffsetKeyOrder())
        return storeFailed();
    std::vector<std::uint8_t> buffer(kRecordBufferSize);
    while (work.next()) {
        WorkRecord &record = work.buffer();
        // Undoes the signed cast made in readRecordList, so offsets above 2147483647 come back
        // unchanged.
        const auto offset = std::uint32_t(record.offset);
        const std::size_t count = BytesToRead(offset, record.recSize, m_doc.pdbFileSize);
        if (!m_file.seek(offset))
            return failInBatch(ImportMessage::RecordSeek);
        if (count > 0 && !m_file.read(buffer.data(), count))
            return failInBatch(ImportMessage::RecordRead);
        // The buffer is shared by all records; beyond the first count bytes it may still hold an
        // earlier one.
        RecordTexts texts = DecodeRecordData(buffer.data(), count);
        record.field1 = std::move(texts.field1);
        record.field2 = std::move(texts.field2);
        record.notes = std::move(texts.notes);
        if (!work.update())
            return storeFailed();
    }
    // The loop ends in the same way after the last row and on a failure; the error number tells
    // the two apart.
    if (work.lastError().number != kErrEndOfFile)
        return storeFailed();
    if (!work.endBatch())
        return storeFailed();
    return true;
}

} // namespace

bool ImportDatabase(DocumentState &doc, bool newDatabase, const SetupDialog &setupDialog)
{
    // Reset before anything can fail, so even a dismissed file dialog leaves a blank header and no
    // file name.
    doc.dbHeader = DbHeader();
    doc.appInfoBlock = AppInfoBlock();
    doc.pdbFileName.clear();
    doc.pdbFileSize = 0;
    doc.pdbFileOpen = false;

    if (newDatabase)
        return NewDatabase(doc, setupDialog);

    FileDialogRequest request;
    request.kind = FileDialogRequest::Open;
    request.title = QStringLiteral("Open File");
    request.filterName = QStringLiteral("pdb file");
    request.filterPattern = QStringLiteral("*.pdb");
    QString path;
    if (!AskFileName(request, &path))
        return false;
    doc.pdbFileName = QFile::encodeName(path).toStdString();

    std::optional<BusyCursor> busy(std::in_place);
    PdbFile file;
    const bool result = OpenImport(doc, file).run();
    if (doc.pdbFileOpen) {
        // A failed close is reported but leaves the result as it is, since the data has already
        // been read.
        if (!file.close())
            ShowImportMessage(ImportMessage::Close, doc.pdbFileName, file.lastError());
        doc.pdbFileOpen = file.isOpen(); // a failed close releases the handle too
    }
    busy.reset();
    return result;
}

} // namespace corvane
