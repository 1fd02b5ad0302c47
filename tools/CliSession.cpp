#include "CliSession.h"

#include "CliOutput.h"
#include "messages/Warnings.h"
#include "pdb/ExportDatabase.h"
#include "pdb/ImportDatabase.h"
#include "pdb/PdbFormat.h"

#include <QFile>

namespace corvane::cli {

CliSession::CliSession() : m_doc(std::make_unique<DocumentState>())
{
    m_previousMessages = SetMessageAnswerer([](const MessageRequest &request) {
        PrintError(request.text);
        return request.defaultButton;
    });
    m_previousDialogs =
        SetFileDialogAnswerer([this](const FileDialogRequest &request, QString *path) {
            const QString &answer =
                request.kind == FileDialogRequest::Open ? m_openPath : m_savePath;
            if (answer.isEmpty())
                return false;
            *path = answer;
            return true;
        });
    // A store failure that would end the window program ends the command
    // instead, with a failure status.
    m_previousEnd = SetProgramEndHandler([this](int) { m_ended = true; });
}

CliSession::~CliSession()
{
    if (m_doc->work.isOpen())
        m_doc->work.close();
    m_doc.reset();
    SetProgramEndHandler(m_previousEnd);
    SetFileDialogAnswerer(m_previousDialogs);
    SetMessageAnswerer(m_previousMessages);
}

bool CliSession::openStore()
{
    if (!m_dir.isValid()) {
        PrintError(QStringLiteral("Could not create a temporary folder for the working file: %1")
                       .arg(m_dir.errorString()));
        return false;
    }
    m_doc->workFileName =
        QFile::encodeName(m_dir.filePath(QStringLiteral("arbeit.tps"))).toStdString();
    return CreateAndOpenWorkFile(*m_doc) && !m_ended;
}

bool CliSession::storeFailed(const char *what)
{
    const StoreError &error = m_doc->work.lastError();
    if (m_doc->work.inBatch())
        m_doc->work.rollback();
    PrintError(QStringLiteral("Could not %1 the records of the working file.\nError: %2 (%3)")
                   .arg(QString::fromLatin1(what), QString::fromLocal8Bit(error.text))
                   .arg(error.number));
    return false;
}

bool CliSession::open(const QString &path)
{
    if (!openStore())
        return false;
    m_openPath = path;
    m_doc->newDatabaseFlag = false;
    return ImportDatabase(*m_doc, false, {});
}

bool CliSession::create(const std::string &name, const std::string &label1,
                        const std::string &label2)
{
    if (!openStore())
        return false;
    m_doc->newDatabaseFlag = true;
    return ImportDatabase(*m_doc, true, [&](DocumentState &doc) {
        SetDatabaseName(doc.dbHeader, name);
        doc.appInfoBlock.setFieldLabel1(label1);
        doc.appInfoBlock.setFieldLabel2(label2);
        doc.modified = true;
        return true;
    });
}

bool CliSession::addRecords(const std::vector<WorkRecord> &records)
{
    Work &work = m_doc->work;
    if (!work.beginBatch())
        return storeFailed("add");
    for (const WorkRecord &record : records) {
        work.clearBuffer();
        work.buffer() = record;
        if (!work.add())
            return storeFailed("add");
    }
    if (!work.endBatch())
        return storeFailed("add");
    m_doc->modified = true;
    return true;
}

bool CliSession::saveAs(const QString &path)
{
    m_savePath = path;
    return ExportDatabase(*m_doc, true);
}

} // namespace corvane::cli
