// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FileDialogs.h"

#include "platform/LastFolder.h"
#include "widgets/BusyCursor.h"
#include "widgets/WindowKeys.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace corvane {

namespace {

// Asks for a file to open or save, through the installed answerer or else a QFileDialog, and
// treats both answers alike afterwards: an empty path counts as cancelled, a missing suffix is
// added and the folder is kept if asked. The answerer is one function-local static for the
// process, and an empty one means the real dialog. AskFileName works on a copy of the request,
// whose start folder is filled in before either way is taken.
FileDialogAnswerer &Answerer()
{
    static FileDialogAnswerer answerer;
    return answerer;
}

} // namespace

bool AskFileName(const FileDialogRequest &asked, QString *path)
{
    const NormalCursor arrow;
    FileDialogRequest request = asked;
    const QFileInfo preset(request.presetPath);
    // A preset that is more than a bare file name decides the folder: "out/a.pdb" differs from its
    // file name "a.pdb", so its absolute folder wins over the last one used.
    if (!request.presetPath.isEmpty() && preset.fileName() != request.presetPath)
        request.startFolder = preset.absolutePath();
    else if (request.lastFolder)
        request.startFolder = LastFolder();

    QString chosen;
    if (Answerer()) {
        if (!Answerer()(request, &chosen))
            return false;
    } else {
        QString filter = QStringLiteral("%1 (%2)").arg(request.filterName, request.filterPattern);
        for (const QString &more : request.moreFilters)
            filter += QStringLiteral(";;") + more;
        if (request.allFilesToo)
            filter += QStringLiteral(";;All files (*)");
        const bool open = request.kind == FileDialogRequest::Open;
        QFileDialog dialog(DialogParent(), request.title,
                           request.startFolder.isEmpty()
                               ? request.presetPath
                               : QDir(request.startFolder).filePath(preset.fileName()),
                           filter);
        dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        if (!request.confirmOverwrite)
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // The dialog's own addition asks before it replaces a file.
        dialog.setDefaultSuffix(request.defaultSuffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        chosen = dialog.selectedFiles().front();
    }
    if (chosen.isEmpty())
        return false;
    // An answerer's path gets its suffix only here. With the suffix "pdb", "model" becomes
    // "model.pdb", while "model.v2" already has one and stays.
    if (!request.defaultSuffix.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        chosen += u'.' + request.defaultSuffix;
    if (request.lastFolder)
        KeepFolderOf(chosen);
    *path = chosen;
    return true;
}

FileDialogAnswerer SetFileDialogAnswerer(FileDialogAnswerer answerer)
{
    FileDialogAnswerer previous = std::move(Answerer());
    Answerer() = std::move(answerer);
    return previous;
}

} // namespace corvane
