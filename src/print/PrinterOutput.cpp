#include "print/PrinterOutput.h"

#include "print/RecordPrinter.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryFile>

#include <cstdio>

namespace corvane {

bool PrintToPrinter(QPrinter &printer, RecordPrinter &pages,
                    const std::function<bool(double)> &progress)
{
    const QString target = printer.outputFileName();
    if (target.isEmpty())
        return pages.paint(&printer, 0, progress);

    QString temp;
    {
        QTemporaryFile file(target + QStringLiteral(".XXXXXX"));
        if (!file.open())
            return false;
        file.setAutoRemove(false);
        temp = file.fileName();
    }
    printer.setOutputFileName(temp);
    const bool printed = pages.paint(&printer, 0, progress);
    printer.setOutputFileName(target);
    if (printed && std::rename(QFile::encodeName(temp).constData(),
                               QFile::encodeName(target).constData()) == 0)
        return true;
    QFile::remove(temp);
    return false;
}

} // namespace corvane
