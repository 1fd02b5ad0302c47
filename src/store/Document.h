// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "format/PdbFormat.h"
#include "platform/CodePage.h"
#include "store/DocumentFiles.h"
#include "store/EditMarks.h"
#include "store/Work.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace corvane {

// How a write of a record through the document ended. ChangedElsewhere:
// another station stored the record first, and the buffer now holds its
// version; ChangedElsewhereUnread: that version could not be read either.
enum class RecordWrite { Done, Failed, ChangedElsewhere, ChangedElsewhereUnread };

// How an import of records into a new database ended. StoreFailed: the
// store refused them. Only Imported leaves any of the records in the store.
enum class ImportOutcome { Imported, Cancelled, StoreFailed };

// What an import shows while it runs: told the records stored so far now
// and then, and asked after each telling whether the person cancelled.
struct ImportWatch {
    std::function<void(int stored)> told;
    std::function<bool()> cancelled;
};

// How a close ended: NothingOpen when no database was open in a window.
enum class CloseOutcome { Closed, NothingOpen };

// The open document and its working store. One instance lives for the whole
// run; windows are given a reference to it and follow its signals.
class Document : public QObject {
    Q_OBJECT

public:
    explicit Document(QObject *parent = nullptr);
    ~Document() override;

    // The database's header and AppInfo block as the file holds them.
    const DbHeader &header() const { return m_header; }
    const AppInfoBlock &appInfo() const { return m_appInfo; }
    // Both images at once: as read from a file, or made for a new database.
    void setImages(const DbHeader &header, const AppInfoBlock &info);
    void setHeader(const DbHeader &header) { m_header = header; }
    void setAppInfo(const AppInfoBlock &info) { m_appInfo = info; }

    // The List file of the database (up to 254 bytes), its size as read,
    // and whether it is still open for reading.
    const std::string &pdbFileName() const { return m_pdbFileName; }
    std::uint32_t pdbFileSize() const { return m_pdbFileSize; }
    bool pdbFileOpen() const { return m_pdbFileOpen; }
    void setPdbFileName(const std::string &name) { m_pdbFileName = name; }
    void setPdbFileSize(std::uint32_t size) { m_pdbFileSize = size; }
    void setPdbFileOpen(bool open) { m_pdbFileOpen = open; }
    // No file and no images: the start of a database not yet read.
    void forgetFile();

    // The working store, and its file's name.
    Work &work() { return m_work; }
    const Work &work() const { return m_work; }
    const std::string &workFileName() const { return m_workFileName; }
    void setWorkFileName(const std::string &name) { m_workFileName = name; }
    // Holders of the open store; the last to let go closes it.
    std::int32_t storeHolders() const { return m_storeHolders; }
    void addStoreHolder() { ++m_storeHolders; }
    // True when that was the last holder.
    bool dropStoreHolder() { return --m_storeHolders == 0; }

    bool modified() const { return m_modified; }
    const EditMarks &marks() const { return m_marks; }

    // A change the undo history can take back, or one made before the
    // store is written so that a warning shown meanwhile sees it.
    void markChanged();
    // The person chose to drop the changes: the document is left as saved.
    void dropChanges();
    // The undo history stands at (or away from) the saved state.
    void followHistory(bool atSavedState);

    // What a copy that is no save of the document must leave as it was.
    struct EditState {
        bool modified = false;
        EditMarks marks;
    };
    EditState editState() const { return {m_modified, m_marks}; }
    void restoreEditState(const EditState &state);

    // A save: Modified clears, and the undo history's step of now becomes
    // the saved state.
    void markSaved();
    // A change that no step of the undo history takes back: the saved state
    // can no longer be reached by undoing.
    void markLastingChange();

    // The buffer as a new record, over the current record, or the current
    // record deleted (re-read by its key first, so that the erase cannot act
    // on another). A failure leaves writeFailure() and rolls the store back.
    RecordWrite addRecord();
    RecordWrite changeRecord();
    RecordWrite deleteRecord();
    // The store's error of the last failed change or delete; none after a
    // failed add, whose warning names the store's current error.
    const StoreError &writeFailure() const { return m_writeFailure; }
    // The store's error now, with its texts cut as the warnings keep them,
    // and the open transaction rolled back.
    StoreError rollBack();

    // A category's name (1-16 its code): an add or a rename, or with no
    // name the code freed.
    void setCategoryName(std::uint8_t code, const std::string &name);
    // The records of the category to Unfiled, its code freed; the positions
    // of the records moved. A failed write leaves that record in its old
    // code; the code is freed all the same.
    std::vector<std::int64_t> deleteCategory(std::uint8_t code);
    // The records at those positions into the category, in one batch; false
    // when the store failed (its error left for the warning).
    bool moveRecords(const std::vector<std::int64_t> &positions, std::uint8_t code);
    // The database's name and its two field labels.
    void setNameAndLabels(const std::string &name, const std::string &label1,
                          const std::string &label2);

    // The code page the database's texts are read in, for every conversion
    // at the windows and the text exports; the bytes never change with it.
    CodePage codePage() const;
    void setCodePage(CodePage page);

    // Keeps the header, AppInfo block, file name and code page in the open
    // store, so that a store left behind by a crash gives back the whole
    // database. False when the store fails; the records are not touched.
    bool keepInStore();

    // Who reads and writes the document's files; installed once by whoever
    // makes the document. Without one, every open and save fails.
    void setFiles(std::unique_ptr<DocumentFiles> files);

    // Reads the List file into the images and the working store, which must
    // be open and empty; seen sees each record as it goes in. The notices
    // to show, if any, go to notices.
    OpenOutcome open(const std::string &fileName, const RecordSeen &seen = {},
                     std::vector<QString> *notices = nullptr);
    // Writes the document to its file, or where choose says when saveAs is
    // set or it has none. A save clears Modified; saved or not, the store
    // keeps the images and the file name the save leaves.
    SaveOutcome save(bool saveAs, const TargetChoice &choose,
                     std::vector<QString> *notices = nullptr);
    // Writes the document to another file as a copy: the file name and
    // Modified stay as they were.
    SaveOutcome saveCopy(const std::string &fileName, std::vector<QString> *notices = nullptr);
    // The images, the code page and the records of a database read from
    // elsewhere, into the open and empty store in one batch.
    ImportOutcome import(const DbHeader &header, const AppInfoBlock &info, CodePage page,
                         std::span<const WorkRecord> records, const ImportWatch &watch = {});
    // The browser has the database open in its window, or has closed it:
    // opened and closed go to what follows the open database. A close is
    // told also when no database came to be shown, so that what began with
    // the start lets go of it.
    void tellOpened();
    CloseOutcome close();
    void tellClosed();

signals:
    void modifiedChanged(bool modified);
    void opened();
    void closed();
    void recordsChanged();
    void categoriesChanged();

private:
    void setModified(bool modified);

    DbHeader m_header;
    AppInfoBlock m_appInfo;
    std::string m_pdbFileName;
    std::uint32_t m_pdbFileSize = 0;
    bool m_pdbFileOpen = false;
    std::int32_t m_storeHolders = 0;
    std::string m_workFileName = "arbeit.tps";
    Work m_work;

    bool m_modified = false;
    bool m_open = false;
    EditMarks m_marks;
    StoreError m_writeFailure;
    std::unique_ptr<DocumentFiles> m_files;
};

} // namespace corvane
