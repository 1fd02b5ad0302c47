// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/ExportDatabase.h"

#include "listfile/PdbMessages.h"
#include "platform/AnsiCodec.h"
#include "platform/FileCodePage.h"
#include "store/Document.h"
#include "widgets/BusyCursor.h"
#include "widgets/FileDialogs.h"
#include "widgets/MessageBox.h"

#include <QFile>

#include <optional>

namespace corvane {

namespace {

bool AskSaveTarget(Document &doc)
{
    FileDialogRequest request;
    request.kind = FileDialogRequest::Save;
    request.title = QStringLiteral("Save file");
    request.filterName = QStringLiteral("pdb file");
    request.filterPattern = QStringLiteral("*.pdb");
    request.presetPath = QFile::decodeName(QByteArray::fromStdString(doc.pdbFileName()));
    request.confirmOverwrite = true;
    request.defaultSuffix = QStringLiteral("pdb");
    request.lastFolder = true;
    QString path;
    if (!AskFileName(request, &path))
        return false;
    doc.setPdbFileName(QFile::encodeName(path).toStdString());
    // The new file's texts are in the code page the window shows them in.
    if (doc.codePage() != CodePage::Windows1252 || RememberedCodePage(path))
        RememberCodePage(path, doc.codePage());
    return true;
}

} // namespace

bool ExportDatabase(Document &doc, bool saveAs)
{
    std::optional<BusyCursor> busy(std::in_place);
    std::vector<QString> notices;
    const SaveOutcome outcome = doc.save(saveAs, AskSaveTarget, &notices);
    // A file in a folder that takes no new file cannot be replaced whole:
    // the save goes elsewhere, if the person wants it to.
    if (!saveAs && outcome == SaveOutcome::FolderNotWritable) {
        busy.reset();
        const MsgButton answer = ShowMessage(
            QString(), MsgIcon::Question,
            notices.front() + QLatin1Char('\n') + SaveElsewhereQuestion(), MsgYes | MsgNo, MsgYes);
        if (answer == MsgYes)
            return ExportDatabase(doc, true);
    } else {
        for (const QString &notice : notices)
            ShowMessage(QString(), MsgIcon::None, notice, MsgOk, MsgOk);
    }
    busy.reset();
    // Also after a cancelled file dialog: nothing was saved.
    const bool saved = outcome == SaveOutcome::Saved;
    if (!saved)
        ShowMessage(QStringLiteral("Warning"), MsgIcon::Warning,
                    QStringLiteral("Saving pdb file failed."), MsgOk, MsgOk);
    return saved;
}

bool AskToSaveBeforeClose(Document &doc)
{
    if (!doc.modified())
        return true;
    const MsgButton answer = ShowMessage(QStringLiteral("Question"), MsgIcon::Question,
                                         QStringLiteral("Do you want to save this pdb database?"),
                                         MsgYes | MsgNo, MsgYes);
    if (answer == MsgNo) {
        doc.dropChanges();
        return true;
    }
    // The export clears Modified once the file is written.
    return answer == MsgYes && ExportDatabase(doc, false);
}

} // namespace corvane
