// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/ImportText.h"

#include "exchange/JsonDatabase.h"
#include "platform/CodePageScope.h"
#include "platform/FileCodePage.h"
#include "store/Document.h"
#include "widgets/BusyCursor.h"
#include "widgets/FileDialogs.h"
#include "widgets/MessageBox.h"

#include <QFile>
#include <QPointer>
#include <QProgressDialog>

#include <memory>

namespace corvane {

// Imports a CSV or JSON file in two stages. The first asks for the file, reads and checks it
// without touching a document, and gives back an empty function if the person cancels or something
// fails. Otherwise the returned function, run later with a new document, stores the parsed records
// there behind a progress dialog and is true only when the import completed. The two stages share
// the parsed database, which lives as long as a copy of that function does.
std::function<bool(Document &)> PrepareCsvImport(QWidget *parent)
{
    FileDialogRequest request;
    request.kind = FileDialogRequest::Open;
    request.title = QStringLiteral("Import");
    request.filterName = QStringLiteral("CSV or JSON files");
    request.filterPattern = QStringLiteral("*.csv *.json");
    request.moreFilters = {QStringLiteral("CSV files (*.csv)"),
                           QStringLiteral("JSON files (*.json)")};
    request.allFilesToo = true;
    request.lastFolder = true;
    QString path;
    if (!AskFileName(request, &path))
        return {};
    // Reading and checking a large file takes a while; its messages show
    // the arrow over it.
    const BusyCursor busy;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessage(QString(), MsgIcon::Warning,
                    QStringLiteral("Could not open %1: %2").arg(path, file.errorString()), MsgOk,
                    MsgOk);
        return {};
    }
    // A std::function must be copyable; through the shared pointer its copies hold the same
    // records instead of duplicating them.
    auto database = std::make_shared<CsvDatabase>();
    QString refusal;
    // It becomes a new database: CSV in the code page of new databases,
    // JSON in the one it names.
    const CodePageScope scope(NewDatabaseCodePage());
    if (!ReadImportText(file.readAll(), {}, path, database.get(), &refusal)) {
        ShowMessage(QString(), MsgIcon::Warning, refusal, MsgOk, MsgOk);
        return {};
    }
    // The returned function may run after the parent is gone. The pointer is then null and the
    // progress dialog simply has no parent.
    const QPointer<QWidget> owner(parent);
    return [database, owner](Document &doc) {
        // Work on copies: the document receives the header and AppInfo values together with the
        // records in import().
        DbHeader header = doc.header();
        AppInfoBlock info = doc.appInfo();
        FillImportedImages(*database, &header, &info);

        const int count = int(database->records.size());
        QProgressDialog progress(QStringLiteral("Importing the records..."),
                                 QStringLiteral("Cancel"), 0, count, owner.data());
        progress.setObjectName(QStringLiteral("importProgress"));
        progress.setWindowTitle(QStringLiteral("Import"));
        progress.setWindowModality(Qt::WindowModal);
        // Otherwise Qt would hold the dialog back until it expects the work to take some seconds.
        progress.setMinimumDuration(0);
        progress.setAutoReset(false);
        // Both functions refer to the local dialog, so the watch must not be kept beyond the
        // import() call. Moving the modal dialog on handles waiting events, so a click on Cancel
        // can show in the second function.
        const ImportWatch watch{[&progress](int stored) { progress.setValue(stored); },
                                [&progress] { return progress.wasCanceled(); }};
        const ImportOutcome outcome =
            doc.import(header, info, database->codePage, database->records, watch);
        // Taken down before a message box can open, so the two do not stand on the screen
        // together.
        progress.hide();
        // Nothing of a cancelled import stays: the browser that asked closes again.
        if (outcome == ImportOutcome::StoreFailed)
            ShowMessage(QString(), MsgIcon::Warning,
                        QStringLiteral("Could not store the records in the working file."), MsgOk,
                        MsgOk);
        // A cancel gives false like a failed store, but without a message, since the person asked
        // for it.
        return outcome == ImportOutcome::Imported;
    };
}

} // namespace corvane
