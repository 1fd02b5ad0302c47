/*
 * Saves the document's records as a PDB file: header, record list, two gap bytes, AppInfo area,
 * then the record data. The list comes before the data but needs every record's offset, so the
 * store is read twice in the same order, first for sizes and then for contents. Both passes check
 * that the records did not change meanwhile. Output goes to a temporary file that replaces the
 * target only if all steps succeed. The document's pdbFileOpen flag tells the outer function
 * whether there is a file to close or discard.
 */
#include "pdb/ExportDatabase.h"

#include "pdb/PdbFile.h"
#include "pdb/PdbFormat.h"
#include "pdb/PdbMessages.h"
#include "widgets/BusyCursor.h"
#include "widgets/FileDialogs.h"
#include "widgets/MessageBox.h"
#include "store/DocumentState.h"

#include <QFile>

#include <array>
#include <optional>

namespace corvane {

namespace {

constexpr std::int64_t kMostRecords = 32767; // the header's count is signed 16-bit
// What remains of the AppInfo area after the block itself; run() fills it with zeros so that the
// record data starts where FirstDataOffset says.
constexpr std::size_t kAppInfoRestSize = kAppInfoAreaSize - kAppInfoSize;

// One save, used once. Its methods return false after showing their own message, so callers just
// pass false on. The file belongs to ExportDatabase, which closes or discards it.
class Export {
public:
    Export(DocumentState &doc, PdbFile &file) : m_doc(doc), m_file(file) {}
    bool run(bool saveAs);

private:
    bool fail(ExportMessage message)
    {
        ShowExportMessage(message, m_doc.pdbFileName, m_file.lastError());
        return false;
    }
    bool storeFailed(const StoreError &error)
    {
        ShowExportMessage(ExportMessage::Store, m_doc.pdbFileName, m_file.lastError(), &error);
        return false;
    }
    bool storeFailed() { return storeFailed(m_doc.work.lastError()); }
    // For failures while a pass is open: the batch is ended before the box appears, so the store
    // is not held while the user reads it. Ending it leaves the file's error number alone.
    bool failInPass(ExportMessage message)
    {
        m_doc.work.endBatch();
        return fail(message);
    }
    bool startPass();
    bool endPass(std::int64_t records);
    bool writeText(std::string_view text, std::size_t capacity, ExportMessage message);
    bool writeRecordList(std::uint32_t *dataEnd);
    bool writeRecords(std::uint32_t dataEnd);

    DocumentState &m_doc;
    PdbFile &m_file;
    std::int64_t m_count = 0;
};

// The count is checked before a name is asked for or a file created, so an empty or oversized
// database leaves the disk untouched.
bool Export::run(bool saveAs)
{
    Work &work = m_doc.work;
    if (!work.count(&m_count))
        return storeFailed();
    if (m_count == 0)
        return fail(ExportMessage::Empty);
    if (m_count > kMostRecords)
        return fail(ExportMessage::TooManyRecords);

    if (saveAs || m_doc.pdbFileName.empty()) {
        FileDialogRequest request;
        request.kind = FileDialogRequest::Save;
        request.title = QStringLiteral("Save file");
        request.filterName = QStringLiteral("pdb file");
        request.filterPattern = QStringLiteral("*.pdb");
        request.presetPath = QFile::decodeName(QByteArray::fromStdString(m_doc.pdbFileName));
        request.confirmOverwrite = true;
        QString path;
        if (!AskFileName(request, &path))
            return false;
        m_doc.pdbFileName = QFile::encodeName(path).toStdString();
    }

    if (!m_file.create(m_doc.pdbFileName))
        return fail(ExportMessage::Open);
    // Set only once the file exists; from here on every way out leaves closing or discarding to
    // ExportDatabase.
    m_doc.pdbFileOpen = true;

    const auto n = std::uint32_t(m_count);
    // A reference, so the values set below also become those of the document's header.
    DbHeader &header = m_doc.dbHeader;
    header.attributes = 8;
    header.creationDate = header.modificationDate = header.lastBackupDate = TodayDateStamp();
    // The check against kMostRecords makes this cast fit: 32767 is the largest value that a signed
    // 16-bit count can hold.
    header.recordCount = std::int16_t(n);
    // The AppInfo area follows the header, the list and the gap. With 3 records it starts at
    // kHeaderSize + 2 + 3 * kRecordEntrySize.
    header.appInfoOffset = std::uint32_t(kHeaderSize + 2) + std::uint32_t(kRecordEntrySize) * n;
    // No sort-info block and no further record list are written, so offsets
    // that a source file carried would point at record data.
    header.sortInfoOffset = 0;
    header.nextRecordListId = 0;
    const auto headerBytes = EncodeHeader(header);
    if (!m_file.write(headerBytes.data(), headerBytes.size()))
        return fail(ExportMessage::Header);

    std::uint32_t dataEnd = 0;
    if (!writeRecordList(&dataEnd))
        return false;
    const std::uint8_t gap[2] = {0, 0};
    if (!m_file.write(gap, sizeof gap))
        return fail(ExportMessage::Gap);

    AppInfoBlock &info = m_doc.appInfoBlock;
    info.bytes[AppInfoBlock::kByte277] = 0xFF;
    info.bytes[AppInfoBlock::kByte275] = 0x80;
    if (!m_file.write(info.bytes.data(), info.bytes.size()))
        return fail(ExportMessage::Info);
    const std::array<std::uint8_t, kAppInfoRestSize> rest{};
    if (!m_file.write(rest.data(), rest.size()))
        return fail(ExportMessage::InfoRest);

    return writeRecords(dataEnd);
}

// Both passes set the same order, because the entry at a given place in the list must describe the
// record at that place in the data. After success the batch stays open until endPass() or
// failInPass() ends it.
bool Export::startPass()
{
    if (!m_doc.work.beginBatch())
        return storeFailed();
    if (!m_doc.work.setStorageOrder()) {
        // Copied before endBatch(), which may leave an error of its own.
        const StoreError error = m_doc.work.lastError();
        m_doc.work.endBatch();
        return storeFailed(error);
    }
    return true;
}

// The list entries were computed from the count and the texts of one pass;
// a pass that sees other records would make the file inconsistent.
bool Export::endPass(std::int64_t records)
{
    Work &work = m_doc.work;
    // next() returns false at the end as well as on failure, and only the error number tells them
    // apart. It has to be read before the batch is ended.
    if (work.lastError().number != kErrEndOfFile) {
        const StoreError error = work.lastError();
        work.endBatch();
        return storeFailed(error);
    }
    if (!work.endBatch())
        return storeFailed();
    if (records != m_count)
        return storeFailed(
            StoreError{kErrStore, "The records changed while they were saved", 0, {}});
    return true;
}

// The records follow the list, the two gap bytes and the AppInfo area.
std::uint32_t FirstDataOffset(std::int64_t count)
{
    return std::uint32_t(kHeaderSize + 2 + kAppInfoAreaSize) +
           std::uint32_t(kRecordEntrySize) * std::uint32_t(count);
}

// First pass. If the data starts at F and two records take 10 and 20 bytes, the entries hold F and
// F + 10, and dataEnd becomes F + 30. dataEnd is set only on success.
bool Export::writeRecordList(std::uint32_t *dataEnd)
{
    if (!startPass())
        return false;
    Work &work = m_doc.work;
    std::uint32_t offset = FirstDataOffset(m_count);
    std::int64_t records = 0;
    while (work.next()) {
        const WorkRecord &record = work.buffer();
        const auto entry = EncodeRecordEntry(offset, record.catNr);
        if (!m_file.write(entry.data(), entry.size()))
            return failInPass(ExportMessage::Entry);
        offset += std::uint32_t(RecordDataSize({record.field1, record.field2, record.notes}));
        ++records;
    }
    if (!endPass(records))
        return false;
    *dataEnd = offset;
    return true;
}

// An empty text puts out nothing, not even a terminator; "ab" puts out three bytes. Failure has
// already ended the batch and shown the message, so the caller must do neither again.
bool Export::writeText(std::string_view text, std::size_t capacity, ExportMessage message)
{
    const std::string_view stored = StoredText(text, capacity);
    if (stored.empty())
        return true;
    std::string bytes(stored);
    bytes.push_back('\0');
    if (!m_file.write(bytes.data(), bytes.size()))
        return failInPass(message);
    return true;
}

bool Export::writeRecords(std::uint32_t dataEnd)
{
    if (!startPass())
        return false;
    Work &work = m_doc.work;
    std::uint32_t offset = FirstDataOffset(m_count);
    std::int64_t records = 0;
    while (work.next()) {
        const WorkRecord &record = work.buffer();
        // Only the first three bytes are written from this encoding. The texts follow one by one,
        // so that a failure can name its field, and together they must come to the remaining
        // bytes, since the offset advances by the full size.
        const std::string bytes = EncodeRecordData({record.field1, record.field2, record.notes});
        if (!m_file.write(bytes.data(), 3))
            return failInPass(ExportMessage::Offsets);
        if (!writeText(record.field1, kField1Capacity, ExportMessage::First) ||
            !writeText(record.field2, kField2Capacity, ExportMessage::Second) ||
            !writeText(record.notes, kNotesCapacity, ExportMessage::Notes))
            return false;
        offset += std::uint32_t(bytes.size());
        ++records;
    }
    if (!endPass(records))
        return false;
    // Catches what the record count cannot: the same number of records, but texts whose total
    // length changed between the passes.
    if (offset != dataEnd)
        return storeFailed(
            StoreError{kErrStore, "The records changed while they were saved", 0, {}});
    return true;
}

} // namespace

bool ExportDatabase(DocumentState &doc, bool saveAs)
{
    // Held in an optional so that the busy cursor can be taken down before the save-failed
    // warning.
    std::optional<BusyCursor> busy(std::in_place);
    PdbFile file;
    bool result = Export(doc, file).run(saveAs);
    if (doc.pdbFileOpen) {
        // Only a complete file replaces the target; an incomplete one is
        // dropped so the previous file stays as it was.
        const bool closed = result ? file.close() : file.discard();
        doc.pdbFileOpen = file.isOpen(); // a failed close releases the handle too
        if (!closed) {
            ShowExportMessage(ExportMessage::Close, doc.pdbFileName, file.lastError());
            result = false;
        }
    }
    busy.reset();
    // The document counts as saved only after close() has put the new file in place, not as soon
    // as the last record is written.
    if (!result)
        ShowSaveFailedWarning();
    else
        doc.modified = false;
    return result;
}

void AskToSaveBeforeClose(DocumentState &doc)
{
    if (!doc.modified)
        return;
    const MsgButton answer = ShowMessage(QStringLiteral("Question"), MsgIcon::Question,
                                         QStringLiteral("Do you want to save this pdb database?"),
                                         MsgYes | MsgNo, MsgYes);
    // Without saveAs, the file dialog appears only if the document has no file name yet.
    if (answer == MsgYes)
        ExportDatabase(doc, false);
    doc.modified = false;
}

} // namespace corvane
