// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PrintRecords.h"

#include "format/PdbFormat.h"
#include "pages/PdfFile.h"
#include "pages/PrintPaper.h"
#include "pages/RecordPages.h"
#include "pages/RecordPrinter.h"
#include "platform/AnsiCodec.h"
#include "platform/LastFolder.h"
#include "print/PrintFileStart.h"
#include "print/PrintOptionsDialog.h"
#include "print/PrintPreviewWindow.h"
#include "print/PrintProgress.h"
#include "print/PrinterOutput.h"
#include "rows/BrowseRows.h"
#include "store/Document.h"
#include "widgets/BusyCursor.h"
#include "widgets/FileDialogs.h"
#include "widgets/ListFont.h"
#include "widgets/MessageBox.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

namespace corvane {

namespace {

// Gathers in job what the print shows, with the document's byte texts turned into QStrings. On
// failure it has told the user itself, so the caller only returns.
bool ReadJob(const BrowseRows &shown, Document &doc, PrintJob *job)
{
    job->name = FromAnsi(DatabaseName(doc.header()));
    job->category = FromAnsi(shown.filterName());
    job->label1 = FromAnsi(doc.appInfo().fieldLabel1());
    job->label2 = FromAnsi(doc.appInfo().fieldLabel2());
    if (ReadPrintRecords(doc.work(), shown.rows(), &job->records))
        return true;
    ShowMessage(QString(), MsgIcon::Warning,
                QStringLiteral("Could not read the records from the working file."), MsgOk, MsgOk);
    return false;
}

// Returns the path to write, or an empty string when the user gives up either the dialog or the
// replacement; PrintRecords takes both as the end of the command.
QString AskPdfName()
{
    const FileDialogRequest request{.kind = FileDialogRequest::Save,
                                    .title = QStringLiteral("Export as PDF"),
                                    .filterName = QStringLiteral("PDF file"),
                                    .filterPattern = QStringLiteral("*.pdf"),
                                    .moreFilters = {},
                                    .allFilesToo = false,
                                    .presetPath = {},
                                    .confirmOverwrite = true,
                                    .defaultSuffix = {},
                                    .lastFolder = true,
                                    .startFolder = {}};
    QString path;
    if (!AskFileName(request, &path))
        return QString();
    // A name that has an ending keeps it: records.txt stays as typed, while records becomes
    // records.pdf.
    if (!QFileInfo(path).suffix().isEmpty())
        return path;
    // The dialog asked about the name as typed, not this one.
    path += QLatin1String(".pdf");
    // Any answer but Yes gives up the whole export; the name is not asked for again.
    if (QFileInfo::exists(path) &&
        ShowMessage(QStringLiteral("Export as PDF"), MsgIcon::Question,
                    QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(path),
                    MsgYes | MsgNo, MsgNo, MsgNo) != MsgYes)
        return QString();
    return path;
}

} // namespace

// The options are asked first, then the records are read into one job that every output is made
// from. The PDF branch returns on its own, while the preview goes on to the print dialog when the
// user chooses to print from it.
bool PrintRecords(PrintOutput output, const BrowseRows *shown, Document &doc,
                  const ProgramSettings &settings, QWidget *parent)
{
    if (!shown)
        return false;
    // Indexed by the value of PrintOutput, so the order must follow the enum: Printer 0, Preview
    // 1, Pdf 2.
    static const QString titles[] = {QStringLiteral("Print"), QStringLiteral("Print Preview"),
                                     QStringLiteral("Export as PDF")};
    const QString &title = titles[int(output)];
    PrintOptionsDialog options(title, parent);
    if (options.exec() != QDialog::Accepted)
        return false;
    const bool withNotes = options.withNotes();

    // Declared ahead of the objects that take their pages from it, so that it is destroyed after
    // them.
    PrintJob job;
    {
        BusyCursor busy;
        if (!ReadJob(*shown, doc, &job))
            return false;
    }
    const QFont font = ShownListFont(settings);

    if (output == PrintOutput::Pdf) {
        const QString path = AskPdfName();
        if (path.isEmpty())
            return false;
        QString error;
        QString notice;
        bool written = false;
        {
            // The block takes the progress box away before a message below is shown.
            BusyCursor busy;
            PrintProgress progress(title, QStringLiteral("Writing the PDF file..."), parent);
            written = WritePdfFile(
                job, font, withNotes, path, &error,
                [&progress](double share) { return progress.step(share); }, &notice,
                CodePageLanguage(doc.codePage()));
        }
        // No reason: the person stopped it.
        if (!written && !error.isEmpty())
            ShowMessage(title, MsgIcon::Warning, error, MsgOk, MsgOk);
        // A file that was written can still bring a notice; the export counts as done all the
        // same.
        if (written && !notice.isEmpty())
            ShowMessage(title, MsgIcon::Warning, notice, MsgOk, MsgOk);
        return written;
    }

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(job.name);
    // Set before the preview takes the printer's page layout, so that the preview and the print
    // dialog start from the same margins.
    SetPrintMargins(printer);
    if (output == PrintOutput::Preview) {
        // In this block shown is the preview's pages and hides the parameter of that name, the
        // browser's rows.
        RecordPages shown(job, font, withNotes, printer.pageLayout());
        if (PreviewPages(shown, parent) != PreviewOutcome::Print)
            return false;
    }
    // From the preview too, what comes now is the print itself.
    const QString &printTitle = titles[int(PrintOutput::Printer)];
    RecordPrinter pages(job, font, withNotes);
    StartPrintFileInLastFolder(printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(printTitle);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // PrintToPrinter returns false for a stop and for a failure alike. The progress callback sets
    // this flag to tell them apart, so that a stop brings no warning.
    bool stopped = false;
    bool printed = false;
    QString fileError;
    {
        PrintProgress progress(printTitle, QStringLiteral("Printing the records..."), parent);
        printed = PrintToPrinter(
            printer, pages,
            [&](double share) {
                stopped = !progress.step(share);
                return !stopped;
            },
            &fileError);
    }
    if (printed) {
        // PrintToPrinter has put the chosen name back on the printer by now, so this is the user's
        // file and not the one written beside it.
        KeepFolderOf(printer.outputFileName());
        return true;
    }
    if (stopped)
        return false;
    ShowMessage(printTitle, MsgIcon::Warning,
                fileError.isEmpty() ? QStringLiteral("Could not print the records.") : fileError,
                MsgOk, MsgOk);
    return false;
}

} // namespace corvane
