// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Document.h"

#include "platform/AnsiCodec.h"

namespace corvane {

namespace {

// Carries out what is done to the open document: record writes, category changes, opening, saving,
// copying and importing. Records go straight to the working store, while the header, the AppInfo
// block and the edit state live in members, and keepInStore() copies the images, file name and
// code page into the store. File formats are left to the installed DocumentFiles, which gets the
// document itself and takes the file name from it. Changes are announced by signals. Most record
// and category edits leave Modified alone, so the caller has to set it.
constexpr std::size_t kSavedTextWidth = 254;

} // namespace

Document::Document(QObject *parent) : QObject(parent) {}

Document::~Document() = default;

void Document::setImages(const DbHeader &header, const AppInfoBlock &info)
{
    m_header = header;
    m_appInfo = info;
}

void Document::forgetFile()
{
    m_header = DbHeader();
    m_appInfo = AppInfoBlock();
    m_pdbFileName.clear();
    m_pdbFileSize = 0;
    m_pdbFileOpen = false;
}

// Emits only on a real change, so repeated calls with the same value stay silent.
void Document::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

void Document::markChanged()
{
    setModified(true);
}

void Document::dropChanges()
{
    setModified(false);
}

void Document::followHistory(bool atSavedState)
{
    setModified(!atSavedState);
}

void Document::restoreEditState(const EditState &state)
{
    // The marks go back first, so that a listener to modifiedChanged already sees the restored
    // ones.
    m_marks = state.marks;
    setModified(state.modified);
}

StoreError Document::rollBack()
{
    // Copied before the rollback, so that the caller gets the error that led to it.
    StoreError error = m_work.lastError();
    // The size is tested because resize would pad a shorter text with zero bytes: 300 bytes become
    // 254, 10 stay 10.
    if (error.text.size() > kSavedTextWidth)
        error.text.resize(kSavedTextWidth);
    if (error.osText.size() > kSavedTextWidth)
        error.osText.resize(kSavedTextWidth);
    m_work.rollback();
    return error;
}

RecordWrite Document::addRecord()
{
    m_writeFailure = {};
    if (!m_work.add())
        return RecordWrite::Failed;
    emit recordsChanged();
    return RecordWrite::Done;
}

RecordWrite Document::changeRecord()
{
    // Noted before the write, as the re-read below comes after a failed update and a rollback.
    const std::int64_t position = m_work.position();
    m_writeFailure = {};
    if (m_work.update()) {
        emit recordsChanged();
        return RecordWrite::Done;
    }
    m_writeFailure = rollBack();
    if (m_writeFailure.number != kErrChangedElsewhere)
        return RecordWrite::Failed;
    // The re-read takes the version now stored, which the next change is checked against.
    return m_work.reget(position) ? RecordWrite::ChangedElsewhere
                                  : RecordWrite::ChangedElsewhereUnread;
}

RecordWrite Document::deleteRecord()
{
    const KeyPosition key = m_work.keyPosition();
    m_writeFailure = {};
    // A failed re-read skips the erase, and both failures end in the same rollback.
    if (!m_work.reget(key) || !m_work.erase()) {
        m_writeFailure = rollBack();
        return RecordWrite::Failed;
    }
    emit recordsChanged();
    return RecordWrite::Done;
}

void Document::setCategoryName(std::uint8_t code, const std::string &name)
{
    // Codes count from 1 and labels from 0, so code 16 is label 15. Code 0 must not come here: the
    // unsigned subtraction would wrap round.
    m_appInfo.setCategoryLabel(code - 1u, name);
    emit categoriesChanged();
}

std::vector<std::int64_t> Document::deleteCategory(std::uint8_t code)
{
    std::vector<std::int64_t> moved;
    // Without a batch the records are still moved, one write at a time; only a batch that began is
    // ended.
    const bool batch = m_work.beginBatch();
    if (m_work.setStorageOrder()) {
        while (m_work.next()) {
            if (m_work.buffer().catNr == code) {
                m_work.buffer().catNr = kCategoryUnfiled;
                if (m_work.update())
                    moved.push_back(m_work.position());
            }
        }
    }
    if (batch)
        m_work.endBatch();
    m_appInfo.setCategoryLabel(code - 1u, std::string());
    if (!moved.empty())
        emit recordsChanged();
    emit categoriesChanged();
    return moved;
}

bool Document::moveRecords(const std::vector<std::int64_t> &positions, std::uint8_t code)
{
    bool written = m_work.beginBatch();
    // The first failure stops the loop, and the batch is then neither ended nor rolled back here,
    // so the store's error stays readable until the caller calls rollBack(). An empty list counts
    // as success.
    for (std::size_t i = 0; i < positions.size() && written; ++i) {
        written = m_work.reget(positions[i]);
        if (written) {
            m_work.buffer().catNr = code;
            written = m_work.update();
        }
    }
    if (written && m_work.endBatch()) {
        emit recordsChanged();
        return true;
    }
    return false;
}

void Document::setNameAndLabels(const std::string &name, const std::string &label1,
                                const std::string &label2)
{
    SetDatabaseName(m_header, name);
    m_appInfo.setFieldLabel1(label1);
    m_appInfo.setFieldLabel2(label2);
}

bool Document::keepInStore()
{
    const auto header = EncodeHeader(m_header);
    KeptDocument kept;
    // Assigned with an explicit length, so that zero bytes in the image do not cut it short.
    kept.header.assign(reinterpret_cast<const char *>(header.data()), header.size());
    kept.appInfo.assign(reinterpret_cast<const char *>(m_appInfo.bytes.data()),
                        m_appInfo.bytes.size());
    kept.fileName = m_pdbFileName;
    kept.codePage = CodePageName(codePage()).toStdString();
    return m_work.keepDocument(kept);
}

CodePage Document::codePage() const
{
    return DatabaseCodePage();
}

void Document::setCodePage(CodePage page)
{
    SetDatabaseCodePage(page);
}

void Document::setFiles(std::unique_ptr<DocumentFiles> files)
{
    m_files = std::move(files);
}

OpenOutcome Document::open(const std::string &fileName, const RecordSeen &seen,
                           std::vector<QString> *notices)
{
    std::vector<QString> told;
    // Set before the read, which finds its file by this name; the name stays even when the open
    // fails.
    m_pdbFileName = fileName;
    const OpenOutcome outcome = m_files ? m_files->read(*this, seen, &told) : OpenOutcome::Failed;
    if (notices)
        *notices = std::move(told);
    if (outcome == OpenOutcome::Opened)
        emit recordsChanged();
    return outcome;
}

SaveOutcome Document::save(bool saveAs, const TargetChoice &choose, std::vector<QString> *notices)
{
    std::vector<QString> told;
    const SaveOutcome outcome =
        m_files ? m_files->write(*this, saveAs, choose, &told) : SaveOutcome::Failed;
    if (outcome == SaveOutcome::Saved)
        markSaved();
    // The save changes the header and the AppInfo block, and may have taken
    // another file name, whether or not it was written. A store that cannot
    // keep them fails the edits too, and says so there.
    keepInStore();
    if (notices)
        *notices = std::move(told);
    return outcome;
}

SaveOutcome Document::saveCopy(const std::string &fileName, std::vector<QString> *notices)
{
    const std::string name = m_pdbFileName;
    // The writer takes its target from the document's file name, so the copy's name stands in
    // during the write. It must not be empty, since no choose function is passed to ask for
    // another.
    m_pdbFileName = fileName;
    std::vector<QString> told;
    const SaveOutcome outcome =
        m_files ? m_files->write(*this, false, {}, &told) : SaveOutcome::Failed;
    m_pdbFileName = name;
    if (notices)
        *notices = std::move(told);
    return outcome;
}

ImportOutcome Document::import(const DbHeader &header, const AppInfoBlock &info, CodePage page,
                               std::span<const WorkRecord> records, const ImportWatch &watch)
{
    setCodePage(page);
    setImages(header, info);
    const auto cancelled = [&watch] { return watch.cancelled && watch.cancelled(); };
    bool added = m_work.beginBatch();
    for (std::size_t i = 0; added && i < records.size(); ++i) {
        added = m_work.queueAdd(records[i]);
        // Progress is told and cancelling asked after every 512 records: with 1000 records that is
        // once, at 512, and the check after the loop covers the rest.
        if ((i + 1) % 512 == 0) {
            if (watch.told)
                watch.told(int(i + 1));
            if (cancelled())
                break;
        }
    }
    // Asked again after a break, so cancelled must keep answering true once it has; otherwise the
    // part queued so far would be committed.
    if (!added || cancelled()) {
        m_work.rollback();
        return added ? ImportOutcome::Cancelled : ImportOutcome::StoreFailed;
    }
    if (!m_work.endBatch())
        return ImportOutcome::StoreFailed;
    markChanged();
    emit recordsChanged();
    return ImportOutcome::Imported;
}

void Document::tellOpened()
{
    m_open = true;
    emit opened();
}

void Document::tellClosed()
{
    close();
}

CloseOutcome Document::close()
{
    const bool wasOpen = m_open;
    m_open = false;
    // Sent even when nothing was open, so listeners must bear a repeated close.
    emit closed();
    return wasOpen ? CloseOutcome::Closed : CloseOutcome::NothingOpen;
}

void Document::markSaved()
{
    setModified(false);
    // Saves and lasting changes draw on one rising clock, so the larger mark is the later event: a
    // save at 6 followed by a lasting change at 7 shows that the change came after it.
    m_marks.saved = ++m_marks.clock;
}

void Document::markLastingChange()
{
    setModified(true);
    m_marks.lasting = ++m_marks.clock;
}

} // namespace corvane
