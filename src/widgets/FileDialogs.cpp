#include "widgets/FileDialogs.h"

#include "widgets/BusyCursor.h"

#include <QApplication>
#include <QFileDialog>

namespace corvane {

namespace {

FileDialogAnswerer &Answerer()
{
    static FileDialogAnswerer answerer;
    return answerer;
}

} // namespace

bool AskFileName(const FileDialogRequest &request, QString *path)
{
    const NormalCursor arrow;
    if (Answerer())
        return Answerer()(request, path);

    QString filter = QStringLiteral("%1 (%2)").arg(request.filterName, request.filterPattern);
    for (const QString &more : request.moreFilters)
        filter += QStringLiteral(";;") + more;
    if (request.allFilesToo)
        filter += QStringLiteral(";;All files (*)");
    QFileDialog::Options options;
    if (!request.confirmOverwrite)
        options |= QFileDialog::DontConfirmOverwrite;
    QWidget *parent = QApplication::activeWindow();
    const QString chosen =
        request.kind == FileDialogRequest::Open
            ? QFileDialog::getOpenFileName(parent, request.title, request.presetPath, filter,
                                           nullptr, options)
            : QFileDialog::getSaveFileName(parent, request.title, request.presetPath, filter,
                                           nullptr, options);
    if (chosen.isEmpty())
        return false;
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
