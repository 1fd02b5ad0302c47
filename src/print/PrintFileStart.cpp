// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PrintFileStart.h"

#include "platform/LastFolder.h"

#include <QDir>
#include <QPrinter>

namespace corvane {

QString PrintFileStart(const QString &docName)
{
    const QString folder = LastFolder();
    if (folder.isEmpty())
        return QString();
    QString name = docName.trimmed();
    name.replace(u'/', u'-');
    if (name.isEmpty())
        name = QStringLiteral("print");
    return QDir(folder).filePath(name + QLatin1String(".pdf"));
}

void StartPrintFileInLastFolder(QPrinter &printer)
{
    if (!printer.outputFileName().isEmpty())
        return;
    const QString file = PrintFileStart(printer.docName());
    if (file.isEmpty())
        return;
    // A name ending in .pdf makes the printer a PDF writer, and the dialog
    // would then offer the file before the printer.
    const QPrinter::OutputFormat format = printer.outputFormat();
    printer.setOutputFileName(file);
    if (printer.outputFormat() != format)
        printer.setOutputFormat(format);
}

} // namespace corvane
