// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/PdfFile.h"

#include "exchange/ResultFile.h"
#include "pages/PrintLayout.h"
#include "pages/PrintPaper.h"
#include "pages/RecordPrinter.h"
#include "pdf/PdfDocument.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPdfWriter>

namespace corvane {

namespace {

enum class Written { Done, Failed, Stopped, FaceNotEmbedded };

// Our own writer: the glyphs as laid out, each face embedded once, a few
// seconds for the largest list where Qt's writer takes a minute.
Written WriteOwn(const PrintJob &job, const QFont &font, bool withNotes, ResultFile &file,
                 const std::function<bool(double)> &progress)
{
    const QPageLayout paper = PrintPaper();
    const QRectF area = paper.paintRect(QPageLayout::Point);
    PdfDocument pdf(
        [&file](const char *data, std::size_t size) {
            file.write(data, size);
            return true;
        },
        paper.fullRect(QPageLayout::Point).size());
    pdf.setTitle(job.name);
    pdf.setCreator(QStringLiteral("Corvane"));
    PrintLayout layout(job, font, withNotes, area.size());
    std::vector<int> fonts; // the document's font for each of the layout's faces
    PrintPage page;
    const QPointF offset = area.topLeft();
    for (int index = 0; layout.reach(index); ++index) {
        layout.layOut(index, &page);
        pdf.beginPage();
        for (const PrintPage::Run &run : page.runs) {
            const std::size_t face = std::size_t(run.face);
            while (fonts.size() <= face)
                fonts.push_back(pdf.addFont(layout.faces().all()[fonts.size()]));
            if (fonts[face] < 0)
                return Written::FaceNotEmbedded;
            pdf.drawGlyphs(fonts[face], run.size, run.origin + offset,
                           &page.glyphs[std::size_t(run.first)],
                           &page.chars[std::size_t(run.first)], run.count);
        }
        for (const QLineF &rule : page.rules)
            pdf.drawLine(rule.p1() + offset, rule.p2() + offset, 0.5);
        pdf.endPage();
        if (progress && !progress(layout.shareDone(index + 1)))
            return Written::Stopped;
    }
    return pdf.finish() ? Written::Done : Written::Failed;
}

// Qt's writer, for a face that ours cannot embed.
Written WriteQt(const PrintJob &job, const QFont &font, bool withNotes, ResultFile &file,
                const std::function<bool(double)> &progress)
{
    // Made in memory first: the writer cannot say that a write failed.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(job.name);
        writer.setCreator(QStringLiteral("Corvane"));
        writer.setPageLayout(PrintPaper());
        RecordPrinter printer(job, font, withNotes);
        bool stopped = false;
        if (!printer.paint(&writer, 0, [&](double share) {
                stopped = progress && !progress(share);
                return !stopped;
            }))
            return stopped ? Written::Stopped : Written::Failed;
    }
    file.write(bytes.constData(), std::size_t(bytes.size()));
    return Written::Done;
}

} // namespace

bool WritePdfFile(const PrintJob &job, const QFont &font, bool withNotes, const QString &path,
                  QString *error, const std::function<bool(double)> &progress)
{
    const QString failed = QStringLiteral("Could not make the PDF file %1.").arg(path);
    for (auto write : {WriteOwn, WriteQt}) {
        ResultFile file(path);
        if (!file.open()) {
            *error = file.errorText();
            return false;
        }
        const Written written = write(job, font, withNotes, file, progress);
        if (written == Written::FaceNotEmbedded)
            continue;
        if (written == Written::Stopped) {
            error->clear();
            return false;
        }
        if (written == Written::Done && file.commit())
            return true;
        *error = written == Written::Done ? file.errorText() : failed;
        return false;
    }
    // Qt's writer embeds every face; this is not reached.
    *error = failed;
    return false;
}

} // namespace corvane
