#pragma once

#include "widgets/FileDialogs.h"
#include "widgets/MessageBox.h"
#include "platform/ProgramEnd.h"
#include "store/DocumentState.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace corvane::cli {

// One run of the window's import or export code without a window: the
// messages go to standard error, the file dialogs answer with the paths of
// the command line, and the working store lives in a private temporary
// folder that goes with the session.
class CliSession {
public:
    CliSession();
    ~CliSession();
    CliSession(const CliSession &) = delete;
    CliSession &operator=(const CliSession &) = delete;

    DocumentState &doc() { return *m_doc; }

    // Open: the file into the working store, as the window's Open does.
    bool open(const QString &path);
    // New, named without the setup dialog; the texts are Windows-1252 bytes
    // that fit their fields.
    bool create(const std::string &name, const std::string &label1, const std::string &label2);
    // Adds the records in their order, in one batch.
    bool addRecords(const std::vector<WorkRecord> &records);
    // Save as, to path.
    bool saveAs(const QString &path);

    // Reads every record in storage order; false (reported) on a store failure.
    template <typename Visit> bool forEachRecord(Visit visit);

private:
    bool openStore();
    bool storeFailed(const char *what);

    QTemporaryDir m_dir;
    std::unique_ptr<DocumentState> m_doc;
    QString m_openPath;
    QString m_savePath;
    bool m_ended = false;
    MessageAnswerer m_previousMessages;
    FileDialogAnswerer m_previousDialogs;
    ProgramEndHandler m_previousEnd;
};

template <typename Visit> bool CliSession::forEachRecord(Visit visit)
{
    Work &work = m_doc->work;
    if (!work.setStorageOrder())
        return storeFailed("read");
    while (work.next())
        visit(static_cast<const WorkRecord &>(work.buffer()));
    if (work.lastError().number != kErrEndOfFile)
        return storeFailed("read");
    return true;
}

} // namespace corvane::cli
