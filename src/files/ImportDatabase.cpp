// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/ImportDatabase.h"

#include "files/RecoverDatabase.h"
#include "format/PdbFormat.h"
#include "listfile/CodePageSample.h"
#include "listfile/ListFile.h"
#include "platform/AnsiCodec.h"
#include "platform/FileCodePage.h"
#include "store/Document.h"
#include "widgets/BusyCursor.h"
#include "widgets/FileDialogs.h"
#include "widgets/MessageBox.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace corvane {

namespace {

bool NewDatabase(Document &doc, const SetupDialog &setupDialog)
{
    FillNewDatabase(doc);
    // Without a dialog nobody confirmed the new database.
    const bool confirmed = setupDialog ? setupDialog(doc) : false;
    DbHeader header = doc.header();
    AppInfoBlock info = doc.appInfo();
    SetDatabaseName(header, DatabaseName(header));
    info.setFieldLabel1(info.fieldLabel1());
    info.setFieldLabel2(info.fieldLabel2());
    doc.setImages(header, info);
    return confirmed;
}

// A file opened for the first time whose texts read as another code page:
// the person says whether to show them so, and the answer is kept.
// One that reads as Windows-1252 stays so and asks nothing.
void ChooseFirstCodePage(Document &doc, const CodePageSample &sample)
{
    const QString path = QFile::decodeName(QByteArray::fromStdString(doc.pdbFileName()));
    const std::optional<CodePage> guess = sample.guess(doc.header(), doc.appInfo());
    if (!guess)
        return;
    CodePage page = CodePage::Windows1252;
    const QString question =
        QStringLiteral("The texts of %1 do not read as Windows-1252 but as %2.\r\n"
                       "Show them in that code page? (Customize can change it later.)")
            .arg(QFileInfo(path).fileName(), QLatin1String(CodePageOf(*guess).label));
    if (ShowMessage(QStringLiteral("Code page"), MsgIcon::Question, question, MsgYes | MsgNo,
                    MsgYes) == MsgYes)
        page = *guess;
    doc.setCodePage(page);
    RememberCodePage(path, page);
}

} // namespace

void ShowFileNotices(const std::vector<QString> &notices)
{
    for (const QString &notice : notices)
        ShowMessage(QString(), MsgIcon::None, notice, MsgOk, MsgOk);
}

namespace {

bool LoadDatabase(Document &doc, const DatabaseSource &source, const SetupDialog &setupDialog,
                  const AddedRecord &added)
{
    doc.forgetFile();

    if (source.newDatabase)
        doc.setCodePage(NewDatabaseCodePage());
    if (source.newDatabase && source.fill) {
        FillNewDatabase(doc);
        return source.fill(doc);
    }
    if (source.newDatabase)
        return NewDatabase(doc, setupDialog);

    std::string fileName = source.fileToOpen;
    if (fileName.empty()) {
        FileDialogRequest request;
        request.kind = FileDialogRequest::Open;
        request.title = QStringLiteral("Open File");
        request.filterName = QStringLiteral("pdb file");
        request.filterPattern = QStringLiteral("*.pdb");
        request.lastFolder = true;
        QString path;
        if (!AskFileName(request, &path))
            return false;
        fileName = QFile::encodeName(path).toStdString();
    }

    const std::optional<CodePage> remembered =
        RememberedCodePage(QFile::decodeName(QByteArray::fromStdString(fileName)));
    doc.setCodePage(remembered.value_or(CodePage::Windows1252));
    CodePageSample sample;
    std::vector<QString> notices;
    OpenOutcome outcome = OpenOutcome::Failed;
    {
        const BusyCursor busy;
        outcome = doc.open(
            fileName,
            [&](const WorkRecord &record) {
                if (!remembered)
                    sample.add(record);
                if (added)
                    added(record);
            },
            &notices);
    }
    ShowFileNotices(notices);
    const bool loaded = outcome == OpenOutcome::Opened;
    if (loaded && !remembered)
        ChooseFirstCodePage(doc, sample);
    return loaded;
}

} // namespace

bool ImportDatabase(Document &doc, const DatabaseSource &source, const SetupDialog &setupDialog,
                    const AddedRecord &added)
{
    // A file's records are on the disk already: the load does not wait for
    // the disk to hold them twice, and a power cut before the first change
    // loses nothing the file does not hold. The first change's commit puts
    // them on the disk with it.
    const bool fromFile = !source.newDatabase;
    if (fromFile)
        doc.work().setDurable(false);
    const bool loaded = LoadDatabase(doc, source, setupDialog, added);
    // From here a crash leaves a store that gives the whole database back. A
    // store that cannot keep it fails the edits too, and says so there.
    if (loaded)
        KeepDocument(doc);
    if (fromFile)
        doc.work().setDurable(true);
    return loaded;
}

bool ImportDatabase(Document &doc, bool newDatabase, const SetupDialog &setupDialog,
                    const AddedRecord &added)
{
    return ImportDatabase(doc, DatabaseSource{newDatabase, {}, {}}, setupDialog, added);
}

} // namespace corvane
