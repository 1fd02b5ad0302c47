// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Document.h"

#include "platform/AnsiCodec.h"

namespace corvane {

namespace {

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
    m_marks = state.marks;
    setModified(state.modified);
}

StoreError Document::rollBack()
{
    StoreError error = m_work.lastError();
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
    if (!m_work.reget(key) || !m_work.erase()) {
        m_writeFailure = rollBack();
        return RecordWrite::Failed;
    }
    emit recordsChanged();
    return RecordWrite::Done;
}

void Document::setCategoryName(std::uint8_t code, const std::string &name)
{
    m_appInfo.setCategoryLabel(code - 1u, name);
    emit categoriesChanged();
}

std::vector<std::int64_t> Document::deleteCategory(std::uint8_t code)
{
    std::vector<std::int64_t> moved;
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

void Document::tellOpened()
{
    emit opened();
}

void Document::tellClosed()
{
    emit closed();
}

void Document::markSaved()
{
    setModified(false);
    m_marks.saved = ++m_marks.clock;
}

void Document::markLastingChange()
{
    setModified(true);
    m_marks.lasting = ++m_marks.clock;
}

} // namespace corvane
