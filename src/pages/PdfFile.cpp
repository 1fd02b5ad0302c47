// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/PdfFile.h"

#include "exchange/ResultFile.h"
#include "pages/PrintLayout.h"
#include "pages/PrintPaper.h"
#include "pages/RecordPrinter.h"
#include "pdf/PdfDocument.h"

#include <QBuffer>
#include <QDateTime>
#include <QPageLayout>
#include <QPdfWriter>

#include <unordered_set>

namespace corvane {

namespace {

enum class Written { Done, Failed, Stopped, FaceNotEmbedded };

// When the file was made: SOURCE_DATE_EPOCH where set, so that the same
// list can give the same bytes again.
QDateTime CreationDate()
{
    bool ok = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
    if (ok && epoch >= 0 && epoch < 253402300800) // before the year 10000
        return QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC);
    return QDateTime::currentDateTimeUtc();
}

QString Producer()
{
    return QStringLiteral("Corvane " CORVANE_VERSION);
}

// Our own writer: the glyphs as laid out, each face embedded once, a few
// seconds for the largest list where Qt's writer takes a minute. The text of
// a face whose licence forbids embedding it is left out, and goes to
// *leftOut.
Written WriteOwn(const PrintJob &job, const QFont &font, bool withNotes, ResultFile &file,
                 const std::function<bool(double)> &progress, const QString &language,
                 QString *leftOut, QString *faces)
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
    pdf.setProducer(Producer());
    pdf.setCreationDate(CreationDate());
    pdf.setLanguage(language);
    PrintLayout layout(job, font, withNotes, area.size());
    constexpr int kNotAsked = -2;
    std::unordered_set<char32_t> named; // in *leftOut
    std::vector<int> fonts;             // the document's font for each of the layout's faces
    PrintPage page;
    const QPointF offset = area.topLeft();
    for (int index = 0; layout.reach(index); ++index) {
        layout.layOut(index, &page);
        pdf.beginPage();
        for (const PrintPage::Run &run : page.runs) {
            const std::size_t face = std::size_t(run.face);
            if (fonts.size() <= face)
                fonts.resize(face + 1, kNotAsked);
            if (fonts[face] == kNotAsked)
                fonts[face] = pdf.addFont(layout.faces().all()[face]);
            if (fonts[face] < 0 && layout.faces().embeddable(run.face))
                return Written::FaceNotEmbedded;
            if (fonts[face] < 0) {
                const QString family = layout.faces().all()[face].familyName();
                if (!faces->contains(family))
                    *faces += (faces->isEmpty() ? QString() : QStringLiteral(", ")) + family;
                for (int i = run.first; i < run.first + run.count; ++i) {
                    const char32_t c = page.chars[std::size_t(i)];
                    if (c != U' ' && named.insert(c).second)
                        *leftOut += QString::fromUcs4(&c, 1);
                }
                continue;
            }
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

// Whether the text is a radical or compatibility ideograph that a CJK face
// draws with the glyph of a unified ideograph (⽇ U+2F47 as 日 U+65E5).
bool SharesIdeographGlyph(char16_t c)
{
    return (c >= 0x2e80 && c < 0x2fe0) || (c >= 0xf900 && c < 0xfb00);
}

// Qt's writer maps each glyph back to the lowest character that the face
// draws with it, so 日 comes back as the Kangxi radical ⽇ and 大阪 cannot be
// found. Its maps are written as they are, not compressed: each such
// character that the print does not hold is put back as the ideograph it
// stands for, four hex digits for four, so that no offset moves.
void PutBackIdeographs(const PrintJob &job, QByteArray *pdf)
{
    std::unordered_set<char16_t> printed;
    auto note = [&printed](const QString &text) {
        for (QChar c : text) {
            if (SharesIdeographGlyph(c.unicode()))
                printed.insert(c.unicode());
        }
    };
    for (const QString *text : {&job.name, &job.category, &job.label1, &job.label2})
        note(*text);
    for (const PrintRecord &record : job.records) {
        note(record.field1());
        note(record.field2());
        note(record.notes());
    }
    auto fix = [&](qsizetype at) {
        bool ok = false;
        const char16_t c = char16_t(pdf->mid(at, 4).toUShort(&ok, 16));
        if (!ok || !SharesIdeographGlyph(c) || printed.count(c))
            return;
        const QString ideograph = QChar(c).decomposition();
        if (ideograph.size() != 1 || SharesIdeographGlyph(ideograph[0].unicode()))
            return;
        const QByteArray hex =
            QByteArray::number(ideograph[0].unicode(), 16).toUpper().rightJustified(4, '0');
        pdf->replace(at, 4, hex);
    };
    // Only the characters a map goes to: in a bfchar line the second value,
    // in a bfrange line what follows the first two (a range of one glyph,
    // or an array of one a glyph; a run of several stays as it is).
    for (qsizetype map = pdf->indexOf("begincmap"); map >= 0;
         map = pdf->indexOf("begincmap", map + 1)) {
        const qsizetype end = pdf->indexOf("endcmap", map);
        if (end < 0)
            return;
        bool chars = false, ranges = false;
        for (qsizetype line = map; line < end;) {
            qsizetype next = pdf->indexOf('\n', line);
            if (next < 0 || next > end)
                next = end;
            const QByteArray text = pdf->mid(line, next - line);
            if (text.endsWith("beginbfchar") || text.endsWith("endbfchar")) {
                chars = text.endsWith("beginbfchar");
            } else if (text.endsWith("beginbfrange") || text.endsWith("endbfrange")) {
                ranges = text.endsWith("beginbfrange");
            } else if (chars || ranges) {
                // The line's values, each "<XXXX>" found by its brackets.
                std::vector<qsizetype> values;
                for (qsizetype at = text.indexOf('<'); at >= 0; at = text.indexOf('<', at + 1)) {
                    if (at + 5 < text.size() && text[at + 5] == '>')
                        values.push_back(line + at + 1);
                }
                if (chars && values.size() == 2)
                    fix(values[1]);
                const bool one =
                    values.size() == 3 && pdf->mid(values[0], 4) == pdf->mid(values[1], 4);
                if (ranges && (one || (values.size() > 2 && text.contains('[')))) {
                    for (std::size_t i = 2; i < values.size(); ++i)
                        fix(values[i]);
                }
            }
            line = next + 1;
        }
    }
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
    PutBackIdeographs(job, &bytes);
    file.write(bytes.constData(), std::size_t(bytes.size()));
    return Written::Done;
}

} // namespace

bool WritePdfFile(const PrintJob &job, const QFont &font, bool withNotes, const QString &path,
                  QString *error, const std::function<bool(double)> &progress, QString *notice,
                  const QString &language)
{
    const QString failed = QStringLiteral("Could not make the PDF file %1.").arg(path);
    for (int writer = 0; writer < 2; ++writer) {
        ResultFile file(path);
        if (!file.open()) {
            *error = file.errorText();
            return false;
        }
        QString leftOut, faces;
        const Written written =
            writer == 0 ? WriteOwn(job, font, withNotes, file, progress, language, &leftOut, &faces)
                        : WriteQt(job, font, withNotes, file, progress);
        if (written == Written::FaceNotEmbedded)
            continue;
        if (written == Written::Stopped) {
            error->clear();
            return false;
        }
        if (written == Written::Done && file.commit()) {
            if (notice)
                *notice = leftOut.isEmpty()
                              ? QString()
                              : QStringLiteral("The licence of %1 forbids embedding it in a "
                                               "document, and no other face has these "
                                               "characters, so the PDF file leaves them out: %2")
                                    .arg(faces, leftOut);
            return true;
        }
        *error = written == Written::Done ? file.errorText() : failed;
        return false;
    }
    // Qt's writer embeds every face; this is not reached.
    *error = failed;
    return false;
}

QString CodePageLanguage(CodePage page)
{
    switch (page) {
    case CodePage::Windows1253:
        return QStringLiteral("el");
    case CodePage::Windows1254:
        return QStringLiteral("tr");
    case CodePage::ShiftJis:
        return QStringLiteral("ja");
    case CodePage::Big5:
        return QStringLiteral("zh-Hant");
    case CodePage::Gbk:
        return QStringLiteral("zh-Hans");
    case CodePage::Korean:
        return QStringLiteral("ko");
    case CodePage::Windows1252: // Western European: many languages
    case CodePage::Windows1250: // Central European
    case CodePage::Windows1251: // Cyrillic
        break;
    }
    return QString();
}

} // namespace corvane
