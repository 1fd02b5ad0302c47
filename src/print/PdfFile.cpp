/*
 * Paints a print job into a PDF held in memory and then writes the finished bytes to the target
 * path. Painting runs through RecordPrinter, and ResultFile takes the bytes only after painting
 * has succeeded. A failure at either stage ends the work with false.
 */
#include "print/PdfFile.h"

#include "exchange/ResultFile.h"
#include "print/RecordPrinter.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

namespace corvane {

// An empty progress function means that nothing can stop the painting.
bool WritePdfFile(const PrintJob &job, const QFont &font, bool withNotes, const QString &path,
                  QString *error, const std::function<bool(double)> &progress)
{
    // Made in memory first: the writer cannot say that a write failed.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(job.name);
        writer.setCreator(QStringLiteral("Corvane"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        RecordPrinter printer(job, font, withNotes);
        bool stopped = false;
        if (!printer.paint(&writer, 0, [&](double share) {
                // Remembers why painting ended, since paint returns false for a stop and for a
                // failure alike.
                stopped = progress && !progress(share);
                return !stopped;
            })) {
            if (stopped) {
                // An empty text with false tells the caller that progress asked to stop, so there
                // is no error to show.
                error->clear();
                return false;
            }
            *error = QStringLiteral("Could not make the PDF file %1.").arg(path);
            return false;
        }
    }
    ResultFile file(path);
    if (!file.open()) {
        *error = file.errorText();
        return false;
    }
    file.write(bytes.constData(), std::size_t(bytes.size()));
    if (!file.commit()) {
        *error = file.errorText();
        return false;
    }
    return true;
}

} // namespace corvane
