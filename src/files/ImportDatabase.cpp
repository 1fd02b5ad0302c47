#include "files/ImportDatabase.h"

#include "files/RecoverDatabase.h"
#include "format/PdbFormat.h"
#include "listfile/ListFile.h"
#include "store/DocumentState.h"
#include "widgets/BusyCursor.h"
#include "widgets/FileDialogs.h"
#include "widgets/MessageBox.h"

#include <QFile>

#include <optional>

namespace corvane {

namespace {

bool NewDatabase(DocumentState &doc, const SetupDialog &setupDialog)
{
    FillNewDatabase(doc);
    // Without a dialog nobody confirmed the new database.
    const bool confirmed = setupDialog ? setupDialog(doc) : false;
    SetDatabaseName(doc.dbHeader, DatabaseName(doc.dbHeader));
    doc.appInfoBlock.setFieldLabel1(doc.appInfoBlock.fieldLabel1());
    doc.appInfoBlock.setFieldLabel2(doc.appInfoBlock.fieldLabel2());
    return confirmed;
}

} // namespace

void ShowImportNotices(const std::vector<ImportNotice> &notices, const std::string &fileName)
{
    for (const ImportNotice &notice : notices)
        ShowMessage(QString(), MsgIcon::None, NoticeText(notice, fileName), MsgOk, MsgOk);
}

namespace {

bool LoadDatabase(DocumentState &doc, const DatabaseSource &source, const SetupDialog &setupDialog,
                  const AddedRecord &added)
{
    doc.dbHeader = DbHeader();
    doc.appInfoBlock = AppInfoBlock();
    doc.pdbFileName.clear();
    doc.pdbFileSize = 0;
    doc.pdbFileOpen = false;

    if (source.newDatabase && source.fill) {
        FillNewDatabase(doc);
        return source.fill(doc);
    }
    if (source.newDatabase)
        return NewDatabase(doc, setupDialog);

    if (!source.fileToOpen.empty()) {
        doc.pdbFileName = source.fileToOpen;
    } else {
        FileDialogRequest request;
        request.kind = FileDialogRequest::Open;
        request.title = QStringLiteral("Open File");
        request.filterName = QStringLiteral("pdb file");
        request.filterPattern = QStringLiteral("*.pdb");
        request.lastFolder = true;
        QString path;
        if (!AskFileName(request, &path))
            return false;
        doc.pdbFileName = QFile::encodeName(path).toStdString();
    }

    const BusyCursor busy;
    const ImportResult result = LoadListFile(doc, added);
    ShowImportNotices(result.notices, doc.pdbFileName);
    return result.loaded;
}

} // namespace

bool ImportDatabase(DocumentState &doc, const DatabaseSource &source,
                    const SetupDialog &setupDialog, const AddedRecord &added)
{
    const bool loaded = LoadDatabase(doc, source, setupDialog, added);
    // From here a crash leaves a store that gives the whole database back. A
    // store that cannot keep it fails the edits too, and says so there.
    if (loaded)
        KeepDocument(doc);
    return loaded;
}

bool ImportDatabase(DocumentState &doc, bool newDatabase, const SetupDialog &setupDialog,
                    const AddedRecord &added)
{
    return ImportDatabase(doc, DatabaseSource{newDatabase, {}, {}}, setupDialog, added);
}

} // namespace corvane
