// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/ExportText.h"

#include "exchange/RecordsText.h"
#include "exchange/ResultFile.h"
#include "store/Document.h"
#include "widgets/FileDialogs.h"
#include "widgets/MessageBox.h"

#include <QFile>
#include <QProgressDialog>

namespace corvane {

// Streams the records from the working store through RecordsText into a ResultFile, so the whole
// text need not be in memory at once. The target is asked for, the records counted and the file
// opened before the progress dialog exists. Then the text must go through start(), record() for
// the records and finish(), and only then comes the commit. A return before the commit drops what
// was written.
bool ExportText(Document &doc, QWidget *parent)
{
    FileDialogRequest request;
    request.kind = FileDialogRequest::Save;
    request.title = QStringLiteral("Export");
    request.filterName = QStringLiteral("CSV or JSON file");
    request.filterPattern = QStringLiteral("*.csv *.json");
    request.confirmOverwrite = true;
    request.lastFolder = true;
    QString path;
    if (!AskFileName(request, &path))
        return false;
    // Only the ending decides, in upper or lower case: "notes.JSON" gives JSON, while "notes.txt"
    // or a name without an ending gives CSV.
    const TextFormat format = path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)
                                  ? TextFormat::Json
                                  : TextFormat::Csv;

    Work &work = doc.work();
    std::int64_t count = 0;
    if (!work.count(&count)) {
        ShowMessage(QString(), MsgIcon::Warning,
                    QStringLiteral("Could not read the records from the working file."), MsgOk,
                    MsgOk);
        return false;
    }
    ResultFile file(path);
    if (!file.open()) {
        ShowMessage(QString(), MsgIcon::Warning, file.errorText(), MsgOk, MsgOk);
        return false;
    }

    QProgressDialog progress(QStringLiteral("Exporting the records..."), QStringLiteral("Cancel"),
                             0, int(count), parent);
    progress.setObjectName(QStringLiteral("exportProgress"));
    progress.setWindowTitle(QStringLiteral("Export"));
    progress.setWindowModality(Qt::WindowModal);
    // Shown from the first step on: a database that small is done before
    // the first step.
    progress.setMinimumDuration(0);
    // With auto reset, a count such as 1024 would make the dialog hide and reset itself in the
    // last setValue(), before the loop's result is looked at.
    progress.setAutoReset(false);

    RecordsText text(format,
                     [&file](const char *data, std::size_t size) { file.write(data, size); });
    text.start(doc.header(), doc.appInfo(), doc.pdbFileSize());
    int done = 0;
    bool cancelled = false;
    const bool batch = work.beginBatch();
    const bool read =
        work.readRecords(Work::ReadOrder::Storage, [&](std::int64_t, const WorkRecord &record) {
            // The callback returns nothing and so cannot stop the reading: after a cancel the
            // remaining records still pass through here, unwritten.
            if (cancelled)
                return;
            text.record(record);
            // For 1300 records the dialog moves at 512 and 1024. On a modal dialog setValue() also
            // handles waiting events, which is how a click on Cancel gets through during the loop.
            if (++done % 512 == 0) {
                progress.setValue(done);
                cancelled = progress.wasCanceled();
            }
        });
    if (batch)
        work.endBatch();
    cancelled = cancelled || progress.wasCanceled();
    progress.hide();
    // Tested ahead of the cancel, so a failed read is reported even if the person cancelled as
    // well.
    if (!read) {
        ShowMessage(QString(), MsgIcon::Warning,
                    QStringLiteral("Could not read the records from the working file."), MsgOk,
                    MsgOk);
        return false;
    }
    if (cancelled)
        return false; // the temporary file goes with the writer
    // The end of the text has to reach the file before the commit, which also reports a write that
    // failed during the loop.
    text.finish();
    if (!file.commit()) {
        ShowMessage(QString(), MsgIcon::Warning, file.errorText(), MsgOk, MsgOk);
        return false;
    }
    return true;
}

} // namespace corvane
