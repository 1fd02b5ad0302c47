/*
 * Names the working file, takes over a left one or creates a new one, and shows the store's error
 * if that fails.
 */
#include "records/WorkingFile.h"

#include "format/PdbFormat.h"
#include "messages/Warnings.h"
#include "platform/AnsiCodec.h"
#include "store/DocumentState.h"
#include "widgets/MessageBox.h"

#include <string>

namespace corvane {

bool WorkingFile::make()
{
    m_doc.workFileName = "arbeit.tps";
    Work &work = m_doc.work;
    // The store must know the name before the recovery question, which is asked about that store's
    // file.
    work.setFileName(m_doc.workFileName);
    // What a run that never closed left behind is not replaced unasked.
    m_recovered = AskToRecoverWorkFile(work);
    if (!(m_recovered ? work.adopt() : work.create())) {
        const StoreError &error = work.lastError();
        const bool system = error.number == kErrFileSystem;
        const std::string text =
            RemoveTrailingBlanks(system ? error.osText : error.text) + "\n\r\n\r(" +
            std::to_string(system ? error.osNumber : error.number) + ") " + m_doc.workFileName;
        ShowMessage(QString(), MsgIcon::None, FromAnsi(text));
        return false;
    }
    m_made = true;
    return true;
}

void WorkingFile::remove(bool report)
{
    // The count is tested first, so the browser must release() its own hold before this can delete
    // anything.
    if (m_doc.workOpenCount == 0 && !m_doc.work.remove() && report && m_made)
        ReportWorkFileLeft(m_doc.work);
}

} // namespace corvane
