// SPDX-License-Identifier: GPL-3.0-or-later
#include "messages/Warnings.h"

#include "format/PdbFormat.h"
#include "platform/AnsiCodec.h"
#include "store/Document.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace corvane {

namespace {

// Shows the program's warning boxes and reports the user's answers. Warnings with a code are rows
// of one table: ShowWarning() picks the row by code and store error, fills in the error text and
// the subject, shows the box and, where the row's ending asks for it, a second "Halt" box. It
// returns the answer, and WarningEndsProgram() tells from the same table whether code and answer
// mean the end. The error is the one the caller saved or, if its number is 0, the store's last.
// The questions and reports about a leftover or damaged working file build their own texts outside
// the table.
constexpr std::size_t kErrorTextWidth = 150;

const char kHaltCaption[] = "Halt";
const char kWorkLabel[] = "Work";
const char kChangedElsewhereSubject[] = "Record Changed by Another Station";

// How a warning ends: not at all, always after its box, when answered No,
// or by its caller after the box (code 30, whose final box OpenWorkFile shows).
enum class Ending { None, Always, OnNo, ByCaller };

// Rows with an ending other than None carry a haltText for ShowHalt(); the others leave it null. A
// row that gets a new ending needs its text too.
struct WarningText {
    int code;
    int storeError; // 0: any error; otherwise the row applies only to that error
    const char *caption;
    MsgIcon icon;
    int buttons;
    MsgButton defaultButton;
    const char *pattern; // {E} is the error text, {F} the subject
    Ending ending;
    const char *haltText;
};

// Rows for a particular store error come before the general row of a code.
const WarningText kWarnings[] = {
    {WarnInvalidFile, 0, "Invalid File", MsgIcon::Warning, MsgOk, MsgOk,
     "Error: ({E}) accessing {F}.  Press OK to end this application.", Ending::Always,
     "Invalid File!"},
    {WarnRebuildKeys, 0, "Invalid Key", MsgIcon::Question, MsgYes | MsgNo, MsgYes,
     "{F} key file is invalid.  Do you want to rebuild the key?", Ending::OnNo, "Invalid Key!"},
    {WarnKeyRebuildFailed, 0, "Key Rebuild Error", MsgIcon::Warning, MsgOk, MsgOk,
     "Error: ({E}) repairing key for {F}.  Press OK to end this application.", Ending::Always,
     "Error Rebuilding Key!"},
    {WarnCreateFailed, 0, "File Creation Error", MsgIcon::Warning, MsgOk, MsgOk,
     "Error: ({E}) creating {F}.  Press OK to end this application.", Ending::Always,
     "File Creation Error!"},
    {WarnOpenCreatedFailed, 0, "File Creation Error", MsgIcon::Warning, MsgOk, MsgOk,
     "Error: ({E}) opening created file:{F}.  Press OK to end this application.", Ending::Always,
     "File Creation Error!"},
    {WarnInsertFailed, 0, "Record Insert Error", MsgIcon::Warning, MsgOk, MsgOk,
     "An error was experienced during the update of record.  Error: {E}.", Ending::None, nullptr},
    {WarnUpdateFailed, kErrChangedElsewhere, "Update Operation Error", MsgIcon::Warning, MsgOk,
     MsgOk, "This record was changed by another station.", Ending::None, nullptr},
    {WarnUpdateFailed, 0, "Update Operation Error", MsgIcon::Warning, MsgOk, MsgOk,
     "An error ({E}) was experienced when attempting to update a record from the file.  "
     "Probable Cause: {F}.",
     Ending::None, nullptr},
    {WarnRetryUpdate, 0, "Record Update Error", MsgIcon::Warning, MsgYes | MsgNo | MsgCancel,
     MsgCancel, "An error was experienced changing this record.  Do you want to try to save again?",
     Ending::None, nullptr},
    {WarnDeleteFailed, 0, "Delete Operation Error", MsgIcon::Warning, MsgOk, MsgOk,
     "An error ({E}) was experienced when attempting to delete a record from the file {F}.",
     Ending::None, nullptr},
    {WarnRetryDelete, 0, "Record Update Error", MsgIcon::Warning, MsgYes | MsgNo | MsgCancel,
     MsgCancel, "An error was experienced deleting this record.  Do you want to try to save again?",
     Ending::None, nullptr},
    {WarnFileAccess, 0, "File Access Error", MsgIcon::Warning, MsgOk, MsgOk,
     "File ({F}) could not be opened.  Error: {E}.", Ending::ByCaller, "Disk Error"},
};

const WarningText *FindWarning(int code, int storeError)
{
    // The first match wins, so WarnUpdateFailed with kErrChangedElsewhere finds its particular row
    // and with any other error the general one. A storeError of 0 can match general rows only.
    for (const WarningText &row : kWarnings) {
        if (row.code == code && (row.storeError == 0 || row.storeError == storeError))
            return &row;
    }
    return nullptr;
}

// A file-system error is described by the system's text and number, any other by the store's.
// Blanks are trimmed before the number is added: "Access denied   " with 5 becomes "Access denied
// (5)".
std::string Describe(const StoreError &error)
{
    if (error.number == kErrFileSystem)
        return RemoveTrailingBlanks(error.osText) + " (" + std::to_string(error.osNumber) + ")";
    return RemoveTrailingBlanks(error.text) + " (" + std::to_string(error.number) + ")";
}

// Returns a reference into saved or into the store, not a copy. A saved error takes precedence
// because the store's last error may belong to a later operation.
const StoreError &ReportedError(const Document &doc, const StoreError &saved)
{
    return saved.number != 0 ? saved : doc.work().lastError();
}

// One pass, so a subject or error text holding "{E}" is not expanded again.
std::string Expand(const char *pattern, const std::string &errorText, const std::string &subject)
{
    std::string result;
    for (const char *p = pattern; *p != '\0'; ++p) {
        // The tests run left to right and stop at the first mismatch, so a brace at the very end
        // of the pattern does not lead to a read past its NUL.
        if (p[0] == '{' && (p[1] == 'E' || p[1] == 'F') && p[2] == '}') {
            result += p[1] == 'E' ? errorText : subject;
            // Skips two characters and the loop's own step the third, which passes the whole "{E}"
            // or "{F}".
            p += 2;
        } else {
            result += *p;
        }
    }
    return result;
}

// Only shows the box; ending the program is left to the caller.
void ShowHalt(const WarningText &row)
{
    ShowMessage(QString::fromLatin1(kHaltCaption), MsgIcon::Stop, QString::fromLatin1(row.haltText),
                MsgOk, MsgOk);
}

} // namespace

std::string WarningErrorText(const Document &doc, const StoreError &saved)
{
    std::string text = Describe(ReportedError(doc, saved));
    // The limit covers the number in parentheses as well. A text of 149 bytes with " (5)" makes
    // 153; the cut to 150 leaves a blank at the end, which the second trim removes.
    if (text.size() > kErrorTextWidth)
        text.resize(kErrorTextWidth);
    return RemoveTrailingBlanks(text);
}

MsgButton ShowWarning(Document &doc, int code, const std::string &subject, const StoreError &saved)
{
    const int storeError = ReportedError(doc, saved).number;
    const std::string errorText = WarningErrorText(doc, saved);

    const WarningText *row = FindWarning(code, storeError);
    // A code without a row shows no box and looks to the caller like a Cancel.
    if (!row)
        return MsgCancel;

    const std::string text = Expand(row->pattern, errorText, RemoveTrailingBlanks(subject));
    // Escape on the key question rebuilds, as Yes does.
    const MsgButton answer =
        ShowMessage(QString::fromLatin1(row->caption), row->icon, FromAnsi(text), row->buttons,
                    row->defaultButton, row->ending == Ending::OnNo ? MsgYes : MsgNone);
    switch (row->ending) {
    case Ending::Always:
        ShowHalt(*row);
        return answer;
    // Any answer but No is returned as Yes, so the caller has two cases to handle. The halt box
    // appears only after a No.
    case Ending::OnNo:
        if (answer == MsgNo) {
            ShowHalt(*row);
            return MsgNo;
        }
        return MsgYes;
    case Ending::None:
    // No halt box here: after WarnFileAccess the caller shows it with ShowFileAccessHalt() when it
    // is ready to end.
    case Ending::ByCaller:
        break;
    }
    return answer;
}

bool WarningEndsProgram(int code, MsgButton answer)
{
    // Looking up with error 0 finds the general row. That is enough while a code's particular rows
    // end the same way as its general one, as both rows of WarnUpdateFailed do. For WarnFileAccess
    // the result is false, since that ending is up to the caller.
    const WarningText *row = FindWarning(code, 0);
    if (!row)
        return false;
    return row->ending == Ending::Always || (row->ending == Ending::OnNo && answer == MsgNo);
}

void ShowFileAccessHalt()
{
    if (const WarningText *row = FindWarning(WarnFileAccess, 0))
        ShowHalt(*row);
}

void ShowRecordWriteWarning(Document &doc, int code, RecordWrite outcome)
{
    const StoreError &saved = doc.writeFailure();
    switch (outcome) {
    case RecordWrite::Done:
        return;
    case RecordWrite::Failed:
        // The subject fills {F}, so a failed update reads "Probable Cause: Work." at its end.
        ShowWarning(doc, code, code == WarnInsertFailed ? doc.workFileName() : kWorkLabel, saved);
        return;
    case RecordWrite::ChangedElsewhere:
    case RecordWrite::ChangedElsewhereUnread:
        // If the reported error is kErrChangedElsewhere, an update shows the short text of its
        // particular row; with another error the general row names this subject as the probable
        // cause. An unread version brings a second box after this one.
        ShowWarning(doc, code, kChangedElsewhereSubject, saved);
        // The other station's version could not be read (it may have deleted
        // the record); the buffer is not that version, so this is a failure.
        if (outcome == RecordWrite::ChangedElsewhereUnread)
            ShowWarning(doc, code, kWorkLabel);
        return;
    }
}

void ReportWorkFileLeft(const Work &work)
{
    const StoreError &error = work.lastError();
    // Any other error is passed over without a box, because the text below has room only for the
    // system's reason.
    if (error.number != kErrFileSystem)
        return;
    // The store's file name may be relative; the full path lets the user find the file to delete.
    const QString path =
        QFileInfo(QFile::decodeName(QByteArray::fromStdString(work.fileName()))).absoluteFilePath();
    ShowMessage(QStringLiteral("Warning"), MsgIcon::Warning,
                QStringLiteral("The working file could not be removed:\n%1\n%2 (%3)\n"
                               "It still holds the records of the database that was open; "
                               "you may delete it.")
                    .arg(path, QString::fromLocal8Bit(error.osText))
                    .arg(error.osNumber),
                MsgOk, MsgOk);
}

// Probes the leftover file itself, for callers that have not done so yet; the other overload takes
// a finding already made and does not probe again.
bool AskToRecoverWorkFile(const Work &work)
{
    return AskToRecoverWorkFile(work, work.probeLeft());
}

bool AskToRecoverWorkFile(const Work &work, const LeftStore &left)
{
    // Without a readable store holding at least one record nothing is asked. False therefore means
    // either that the user declined or that there was nothing to recover.
    if (left.state != LeftStore::State::Store || left.records <= 0)
        return false;
    const QString path =
        QFileInfo(QFile::decodeName(QByteArray::fromStdString(work.fileName()))).absoluteFilePath();
    const MsgButton answer =
        ShowMessage(QStringLiteral("Recover unsaved work"), MsgIcon::Question,
                    QStringLiteral("The working file %1 holds %2 records of a database that was "
                                   "not closed: Corvane ended without saving it.\n"
                                   "Do you want to recover it? Yes opens those records as an "
                                   "unsaved database; No discards them.")
                        .arg(path)
                        .arg(left.records),
                    MsgYes | MsgNo, MsgYes);
    // Only a clear Yes recovers, unlike the key question in ShowWarning(), where everything but No
    // counts as Yes.
    return answer == MsgYes;
}

namespace {

QString AbsolutePath(const std::string &fileName)
{
    return QFileInfo(QFile::decodeName(QByteArray::fromStdString(fileName))).absoluteFilePath();
}

} // namespace

// Call it after the damaged file has been moved to keptName, as the text tells the user that this
// has happened. records is the number that could be read whole.
bool OfferDamagedWorkFile(const Work &work, const std::string &keptName, std::int64_t records)
{
    const QString text =
        QStringLiteral("The working file %1 could not be read: it was damaged, perhaps by a "
                       "power cut or a crash while Corvane ran. It has been kept as\n%2\n")
            .arg(AbsolutePath(work.fileName()), AbsolutePath(keptName));
    // With nothing to recover the question would be pointless, so the box only informs and the
    // result is the same as for a No.
    if (records <= 0) {
        ShowMessage(QStringLiteral("Damaged working file"), MsgIcon::Warning,
                    text + QStringLiteral("No record could be read from it."), MsgOk, MsgOk);
        return false;
    }
    const MsgButton answer = ShowMessage(
        QStringLiteral("Damaged working file"), MsgIcon::Question,
        text + QStringLiteral("%1 records could still be read from it whole.\n"
                              "Do you want to recover them? Yes opens them as an unsaved "
                              "database; No leaves them in the kept file.")
                   .arg(records),
        MsgYes | MsgNo, MsgYes);
    return answer == MsgYes;
}

// The counterpart of OfferDamagedWorkFile() for when the file could not be moved aside. It reads
// the store's last error as the reason, so no other store operation should come between the failed
// move and this call.
void ReportDamagedWorkFileStays(const Work &work)
{
    const StoreError &error = work.lastError();
    // Gives a line such as "Permission denied (13)". The system's text is decoded in the local
    // encoding, the store's own as Latin-1.
    const QString reason =
        error.number == kErrFileSystem
            ? QStringLiteral("%1 (%2)")
                  .arg(QString::fromLocal8Bit(error.osText))
                  .arg(error.osNumber)
            : QStringLiteral("%1 (%2)").arg(QString::fromLatin1(error.text)).arg(error.number);
    ShowMessage(QStringLiteral("Damaged working file"), MsgIcon::Warning,
                QStringLiteral("The working file %1 could not be read: it was damaged, perhaps "
                               "by a power cut or a crash while Corvane ran. It could not be "
                               "kept aside:\n%2\nIt stays as it is; no database can be opened "
                               "in this folder until it is moved.")
                    .arg(AbsolutePath(work.fileName()), reason),
                MsgOk, MsgOk);
}

} // namespace corvane
