// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliSession.h"

#include "CliOutput.h"
#include "format/PdbFormat.h"
#include "listfile/ListDocumentFiles.h"
#include "listfile/PdbMessages.h"

#include <QDir>
#include <QFile>

#include <cstring>

namespace corvane::cli {

namespace {

// Joins the commands to a Document and, for those that write, to its working store. Reading goes
// straight from the file to a visitor and needs no store. Opening or creating first makes the
// store in a private folder; records are then added in a batch and saveAs writes the database.
// Notices are printed even when the operation succeeds, and the result is returned as a bool.
void PrintImportNotices(const ImportResult &result, const std::string &fileName)
{
    for (const ImportNotice &notice : result.notices)
        PrintError(NoticeText(notice, fileName));
}

} // namespace

CliSession::CliSession() : m_doc(std::make_unique<Document>())
{
    UseListFiles(*m_doc);
}

// The store is closed before it is removed. Only after this body do the members go, in reverse
// order: the document first, then m_dir with its folder.
CliSession::~CliSession()
{
    if (m_doc->work().isOpen())
        m_doc->work().close();
    // Only the private store; the document's default name is the window's
    // working file in the current folder.
    if (m_storeMade)
        m_doc->work().remove();
}

bool CliSession::openStore()
{
    const std::string temp = QFile::encodeName(QDir::tempPath()).toStdString();
    const std::string prefix = "corvane-cli-";
    // Clears what killed sessions left under the same prefix before this one makes its own folder.
    PrivateFolder::RemoveStale(temp, prefix);
    if (!m_dir.make(temp, prefix)) {
        PrintError(QStringLiteral("Could not create a temporary folder for the working file: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(m_dir.error()))));
        return false;
    }
    m_doc->setWorkFileName(m_dir.path() + "/arbeit.tps");
    Work &work = m_doc->work();
    work.setFileName(m_doc->workFileName());
    // Set before create and open are tried, so the destructor also removes a file left by a failed
    // attempt.
    m_storeMade = true;
    if (!work.create() || !work.open()) {
        PrintError(QStringLiteral("Could not create the working file %1.\nError: %2")
                       .arg(QFile::decodeName(QByteArray::fromStdString(m_doc->workFileName())),
                            StoreErrorDescription(work.lastError())));
        return false;
    }
    // A private store, gone with the command: nothing in it is the only copy.
    return work.setDurable(false) || storeFailed("prepare");
}

// Always returns false, so that callers can report and fail in one statement.
bool CliSession::storeFailed(const char *what)
{
    // Fetched before the rollback, which is itself a store operation and could replace the last
    // error.
    const StoreError error = m_doc->work().lastError();
    // There may be no batch to undo, as when beginBatch itself failed or the store was only being
    // prepared.
    if (m_doc->work().inBatch())
        m_doc->work().rollback();
    PrintError(QStringLiteral("Could not %1 the records of the working file.\nError: %2")
                   .arg(QString::fromLatin1(what), StoreErrorDescription(error)));
    return false;
}

bool CliSession::read(const QString &path, ListVisitor &visit)
{
    // The images arrive before the first record, for a visitor that needs
    // the labels at once.
    class Keeping : public ListVisitor {
    public:
        // Holds references only; it lives no longer than the read call that owns both targets'
        // use.
        Keeping(Document &doc, ListVisitor &next) : m_doc(doc), m_next(next) {}
        void start(const DbHeader &header, const AppInfoBlock &info,
                   std::uint32_t fileSize) override
        {
            // The document is filled before the call is passed on, so the next visitor can already
            // use doc() in its own start.
            m_doc.setHeader(header);
            m_doc.setAppInfo(info);
            m_doc.setPdbFileSize(fileSize);
            m_next.start(header, info, fileSize);
        }
        void record(const WorkRecord &record) override { m_next.record(record); }

    private:
        Document &m_doc;
        ListVisitor &m_next;
    } keeping(*m_doc, visit);
    // Set before reading, so the document keeps the name even if the file does not load.
    m_doc->setPdbFileName(QFile::encodeName(path).toStdString());
    const ImportResult result = ReadListFile(m_doc->pdbFileName(), keeping);
    PrintImportNotices(result, m_doc->pdbFileName());
    return result.loaded;
}

bool CliSession::open(const QString &path)
{
    if (!openStore())
        return false;
    std::vector<QString> notices;
    const OpenOutcome outcome = m_doc->open(QFile::encodeName(path).toStdString(), {}, &notices);
    for (const QString &notice : notices)
        PrintError(notice);
    return outcome == OpenOutcome::Opened;
}

bool CliSession::create(const std::string &name, const std::string &label1,
                        const std::string &label2)
{
    if (!openStore())
        return false;
    // The defaults go in first, so that the given name and labels are set last and stand.
    FillNewDatabase(*m_doc);
    m_doc->setNameAndLabels(name, label1, label2);
    m_doc->markChanged();
    return true;
}

// All or nothing: a record that cannot be queued sends the whole batch to the rollback in
// storeFailed. The document is marked changed only after the batch has ended well, and an empty
// list marks it too.
bool CliSession::addRecords(const std::vector<WorkRecord> &records)
{
    Work &work = m_doc->work();
    if (!work.beginBatch())
        return storeFailed("add");
    for (const WorkRecord &record : records) {
        if (!work.queueAdd(record))
            return storeFailed("add");
    }
    if (!work.endBatch())
        return storeFailed("add");
    m_doc->markChanged();
    return true;
}

bool CliSession::saveAs(const QString &path)
{
    const std::string target = QFile::encodeName(path).toStdString();
    std::vector<QString> notices;
    // The callback supplies the target name and returns true to go on, so no one has to be asked
    // for it.
    const SaveOutcome outcome = m_doc->save(
        true,
        [&](Document &doc) {
            doc.setPdbFileName(target);
            return true;
        },
        &notices);
    // Printed before the outcome is looked at, so the reasons come ahead of the general failure
    // line.
    for (const QString &notice : notices)
        PrintError(notice);
    if (outcome != SaveOutcome::Saved)
        PrintError(QStringLiteral("Saving pdb file failed."));
    return outcome == SaveOutcome::Saved;
}

} // namespace corvane::cli
