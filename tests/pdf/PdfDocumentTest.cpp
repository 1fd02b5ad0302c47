// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/PdfDocument.h"
#include "support/FaceCopy.h"
#include "support/PdfText.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace corvane::test {
namespace {

// Writes documents with PdfDocument and checks the files from outside: the text through PdfPages,
// the fonts, page data, structure and pixels through command line tools, and some details in the
// bytes themselves. Most tests draw in a function given to write(), which finishes out.pdf and has
// PdfIsSound look at it; poppler() then runs a tool on that file. The tests of failing sinks and
// of font indexes make their own PdfDocument, with a sink that stores nothing. Sizes are in
// points, so A4 is 210 / 25.4 * 72 = 595.276 wide.
const QSizeF kA4(595.276, 841.89);

struct Tool {
    // Stays -1 when the program did not start or did not end in time, so that a comparison with 0
    // fails instead of passing by accident.
    int exitCode = -1;
    QString out;
    QString err;
};

Tool RunTool(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    Tool tool;
    // False both for a program that could not be started and for one still running after a minute;
    // the output is then left empty.
    if (!process.waitForFinished(60000))
        return tool;
    tool.exitCode = process.exitCode();
    tool.out = QString::fromUtf8(process.readAllStandardOutput());
    tool.err = QString::fromUtf8(process.readAllStandardError());
    return tool;
}

// A face from fontconfig's own pick, for faces Qt would take from another
// file of the same family (Nimbus Sans as Type 1 rather than OpenType).
QRawFont FaceFile(const QString &pattern)
{
    // The format prints the bare path without a line end, so the output can be used as a file name
    // as it is. fc-match names its nearest font even when nothing fits the pattern, which is why
    // tests that depend on the face compare its family name.
    const Tool match = RunTool(QStringLiteral("fc-match"),
                               {QStringLiteral("-f"), QStringLiteral("%{file}"), pattern});
    return QRawFont(match.out, 12);
}

QRawFont Face(const QString &family)
{
    // The pattern asks for the CFF file of the family, whose outlines can be embedded; addFont()
    // refuses the Type 1 one, as FacesByIndex shows.
    if (family == QLatin1String("Nimbus Sans"))
        return FaceFile(QStringLiteral("Nimbus Sans:fontformat=CFF"));
    return QRawFont::fromFont(QFont(family, 12));
}

// The two arrays run in step: chars[i] is the character that glyphs[i] stands for when the text is
// read back.
struct GlyphRun {
    std::vector<quint32> glyphs;
    std::vector<char32_t> chars;
};

// Takes one glyph for each code point, without shaping or ligatures. The text is counted in UCS-4,
// so a surrogate pair is one character. The sizes must agree, because Draw() passes the glyph
// count for both arrays.
GlyphRun Glyphs(const QRawFont &font, const QString &text)
{
    GlyphRun run;
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    run.glyphs.assign(glyphs.begin(), glyphs.end());
    for (uint c : text.toUcs4())
        run.chars.push_back(char32_t(c));
    EXPECT_EQ(run.glyphs.size(), run.chars.size()) << qPrintable(text);
    return run;
}

// The inflated streams of a file of ours, found by their frames.
QList<QByteArray> Streams(const QByteArray &file)
{
    QList<QByteArray> streams;
    static const QByteArray frame("<< /Length ");
    for (qsizetype at = file.indexOf(frame); at >= 0; at = file.indexOf(frame, at + 1)) {
        // Relies on the writer putting /Length first in the dictionary, as a plain number with a
        // space after it.
        const qsizetype number = at + frame.size();
        const qsizetype length = file.mid(number, file.indexOf(' ', number) - number).toLongLong();
        // 7 is the length of "stream\n", so this is the first byte of the data.
        const qsizetype data = file.indexOf("stream\n", number) + 7;
        QByteArray zlib(4, '\0');
        // qUncompress wants the unpacked size as four big-endian bytes before the zlib data. It is
        // only a hint for the first buffer, so a guess will do: 500 packed bytes announce 8000.
        qToBigEndian(quint32(length * 16), zlib.data());
        streams << qUncompress(zlib + file.mid(data, length));
    }
    return streams;
}

class PdfDocumentTest : public TempDirTest {
protected:
    // The document as a file, written through the sink.
    bool write(const std::function<void(PdfDocument &)> &draw, const QString &name = "out.pdf")
    {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // Declared after the file, so it is destroyed before the file its sink refers to.
        PdfDocument pdf(
            [&file](const char *data, std::size_t size) {
                // A short write counts as a failure, which finish() then reports.
                return file.write(data, qint64(size)) == qint64(size);
            },
            kA4);
        pdf.setTitle(QStringLiteral("Bücher"));
        pdf.setCreator(QStringLiteral("Corvane"));
        draw(pdf);
        if (!pdf.finish())
            return false;
        // QFile buffers its output, so without closing it the end of the document might not be on
        // the disk when PdfIsSound reads it.
        file.close();
        EXPECT_TRUE(PdfIsSound(path(name)));
        return true;
    }
    // The font must be the index that addFont() gave for this face, because the glyph numbers are
    // taken from the face.
    static void Draw(PdfDocument &pdf, int font, const QRawFont &face, qreal size, QPointF at,
                     const QString &text)
    {
        const GlyphRun run = Glyphs(face, text);
        pdf.drawGlyphs(font, size, at, run.glyphs.data(), run.chars.data(), int(run.glyphs.size()));
    }
    // What a poppler tool says of the file, failing the test on any complaint.
    Tool poppler(const QString &tool, QStringList args = {}, const QStringList &after = {})
    {
        // Some options must follow the file name, such as the "-" that sends the output of
        // pdftotext to standard output.
        args << path("out.pdf") << after;
        const Tool t = RunTool(tool, args);
        EXPECT_EQ(t.exitCode, 0) << qPrintable(tool);
        // Poppler repairs many faults and still exits with 0, telling of them only here, so the
        // error output has to be empty.
        EXPECT_EQ(t.err, QString()) << qPrintable(tool);
        return t;
    }
};

struct TextCase {
    const char *family;
    const char *text;
};

// The order matters to SeveralFontsAndSizesOnOnePage, which draws the texts down one page and
// expects the first three to share a font.
const TextCase kTexts[] = {
    // E, F, y, * and ' are glyphs 40, 41, 92, 13 and 10: the bytes of ( ) \ CR LF.
    {"DejaVu Sans", "Every Fox's *key* (round) \\back\\ slash"},
    {"DejaVu Sans", "Café à 5 €, straße Œuvre"},
    {"DejaVu Sans", "Съешь же ещё этих булок"},
    {"Droid Sans Fallback", "日本語のテキスト 中文文本"},
    {"Nimbus Sans", "Outlines in CFF (Nimbus)"},
};

bool Installed(const QString &family)
{
    return QFontDatabase::families().contains(family);
}

// With fonts-noto-cjk installed, a CID-keyed CFF face as well.
std::vector<TextCase> TextsAndCidFace()
{
    // The extra face goes into a copy. kTexts itself does not change, so the test that counts
    // fonts on one page does not depend on what is installed.
    std::vector<TextCase> texts(std::begin(kTexts), std::end(kTexts));
    if (Installed(QStringLiteral("Noto Sans CJK JP")))
        texts.push_back({"Noto Sans CJK JP", "大阪と日本の東京、「漢字」かなカナ"});
    else
        std::printf("Noto Sans CJK JP is not installed: no CID-keyed face is tried.\n");
    return texts;
}

TEST_F(PdfDocumentTest, TextComesBackInEachScriptAndFace)
{
    for (const TextCase &c : TextsAndCidFace()) {
        SCOPED_TRACE(c.text);
        const QRawFont face = Face(QString::fromUtf8(c.family));
        // Qt puts another family in place of one that is missing, and the test would then try the
        // wrong face without a word.
        ASSERT_EQ(face.familyName(), QString::fromUtf8(c.family));
        ASSERT_TRUE(write([&](PdfDocument &pdf) {
            const int font = pdf.addFont(face);
            // An ASSERT in a drawing function leaves only that function. write() still finishes
            // the file, and the failure recorded here fails the test.
            ASSERT_GE(font, 0);
            pdf.beginPage();
            Draw(pdf, font, face, 12, {40, 60}, QString::fromUtf8(c.text));
            pdf.endPage();
        }));
        EXPECT_EQ(PdfPages(path("out.pdf")), QStringList{QString::fromUtf8(c.text)});
        // Embedded as a subset, named with its tag.
        const Tool fonts = poppler(QStringLiteral("pdffonts"));
        // The tag is six capitals and a plus sign. The three "yes" are the columns for embedded,
        // subset and a mapping to Unicode; TrueType outlines and CFF ones show as different types.
        static const QRegularExpression embedded(
            QStringLiteral("\n[A-Z]{6}\\+\\S+ +CID (TrueType|Type 0C) +Identity-H +yes +yes +yes"));
        EXPECT_TRUE(fonts.out.contains(embedded)) << qPrintable(fonts.out);
        // Called through RunTool because poppler() would add the file name a second time and allow
        // no messages; here the exit status decides.
        const Tool check =
            RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path("out.pdf")});
        EXPECT_EQ(check.exitCode, 0) << qPrintable(check.out + check.err);
        poppler(QStringLiteral("pdfinfo"));
        // With no output name the text goes to a file of its own, so only the exit status and the
        // silence of the tool count.
        poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout")});
        // Poppler keeps a bare CR in a string, but other readers make it LF.
        for (const QByteArray &stream : Streams(ReadFile(path("out.pdf")))) {
            // " Tf\n" picks out the page contents, since font data may well hold a CR. The
            // asterisks of the first text, glyph 13, are what would put a bare CR there.
            EXPECT_FALSE(stream.contains(" Tf\n") && stream.contains('\r'));
        }
    }
}

TEST_F(PdfDocumentTest, SeveralFontsAndSizesOnOnePage)
{
    QList<QRawFont> faces;
    ASSERT_TRUE(write([&](PdfDocument &pdf) {
        // The page is begun before any font is added, so addFont() has to work with a page open.
        pdf.beginPage();
        qreal y = 50;
        int size = 8;
        for (const TextCase &c : kTexts) {
            const QRawFont face = Face(QString::fromUtf8(c.family));
            const int font = pdf.addFont(face);
            ASSERT_GE(font, 0);
            Draw(pdf, font, face, size, {30, y}, QString::fromUtf8(c.text));
            // The sizes 8, 12, 16, 20 and 24 give baselines at 50, 66, 90, 122 and 162, and the
            // rule at 210, clear of the last line.
            y += size * 2;
            size += 4;
        }
        pdf.drawLine({30, y}, {500, y}, 0.5);
        pdf.endPage();
    }));
    QStringList lines;
    for (const TextCase &c : kTexts)
        lines << QString::fromUtf8(c.text);
    EXPECT_EQ(PdfPages(path("out.pdf")), QStringList{lines.join(u'\n')});
    const Tool fonts = poppler(QStringLiteral("pdffonts"));
    // The first two lines of pdffonts are the column titles and a row of dashes.
    const QStringList rows = fonts.out.split(u'\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_EQ(rows.size(), 3) << qPrintable(fonts.out); // DejaVu once for three lines
    for (const QString &row : rows)
        EXPECT_TRUE(row.contains(QRegularExpression(QStringLiteral("Identity-H +yes"))))
            << qPrintable(row);
    EXPECT_TRUE(fonts.out.contains(QStringLiteral("CID TrueType")));
    EXPECT_TRUE(fonts.out.contains(QStringLiteral("CID Type 0C")));
}

// A run drawn whole and the same glyphs placed one by one at their summed
// design advances give the same word boxes, in each face.
TEST_F(PdfDocumentTest, GlyphsFollowTheirDesignAdvances)
{
    const qreal size = 20;
    for (const char *family : {"DejaVu Sans", "Nimbus Sans"}) {
        SCOPED_TRACE(family);
        const QRawFont face = Face(QString::fromUtf8(family));
        const QString text = QStringLiteral("Wavy lines, Tall iiii WWWW");
        ASSERT_TRUE(write([&](PdfDocument &pdf) {
            const int font = pdf.addFont(face);
            pdf.beginPage();
            // The run drawn whole stands at 100 and the single glyphs at 200, so that the boxes
            // can be told apart by their height on the page.
            Draw(pdf, font, face, size, {30, 100}, text);
            const GlyphRun run = Glyphs(face, text);
            // At one pixel a font unit: Qt keeps advances to 1/64 pixel.
            QRawFont units = face;
            units.setPixelSize(face.unitsPerEm());
            const QList<QPointF> advances = units.advancesForGlyphIndexes(
                QList<quint32>(run.glyphs.begin(), run.glyphs.end()), QRawFont::UseDesignMetrics);
            qreal x = 30;
            for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
                pdf.drawGlyphs(font, size, {x, 200}, &run.glyphs[i], &run.chars[i], 1);
                // Turns font units into points: an advance of 1024 in a face of 2048 units to the
                // em is 1024 * 20 / 2048 = 10. The sum is not rounded between glyphs, so no error
                // builds up along the line.
                x += advances[qsizetype(i)].x() * size / units.pixelSize();
            }
            pdf.endPage();
        }));
        const Tool boxes =
            poppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox")}, {QStringLiteral("-")});
        // Captures the left, top and right edge of a word, in this order.
        static const QRegularExpression word(
            QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\""));
        // Each pair is the left and right edge of a word. Tops above 150 on the page belong to the
        // whole run with its baseline at 100, the others to the single glyphs at 200.
        std::vector<std::pair<double, double>> whole, single;
        for (auto m = word.globalMatch(boxes.out); m.hasNext();) {
            const auto match = m.next();
            (match.captured(2).toDouble() < 150 ? whole : single)
                .emplace_back(match.captured(1).toDouble(), match.captured(3).toDouble());
        }
        // The text has five words. Were the single glyphs set too far apart, they would break into
        // more, and the comparison by index would mean nothing.
        ASSERT_EQ(whole.size(), 5u) << qPrintable(boxes.out);
        ASSERT_EQ(single.size(), whole.size());
        for (std::size_t i = 0; i < whole.size(); ++i) {
            // The last word has all the advances before it in its position, so a small error in
            // each would show here.
            EXPECT_NEAR(whole[i].first, single[i].first, 0.01) << i;
            EXPECT_NEAR(whole[i].second, single[i].second, 0.01) << i;
        }
    }
}

TEST_F(PdfDocumentTest, PagesInOrderOnA4)
{
    const QRawFont face = Face(QStringLiteral("DejaVu Sans"));
    const int pages = 30; // more than the compressing threads hold at once
    int counted = 0;
    QStringList texts;
    ASSERT_TRUE(write([&](PdfDocument &pdf) {
        const int font = pdf.addFont(face);
        for (int i = 1; i <= pages; ++i) {
            pdf.beginPage();
            texts << QStringLiteral("Page %1 of %2").arg(i).arg(pages);
            for (int line = 0; line < 60; ++line)
                Draw(pdf, font, face, 10, {40, 40.0 + 12 * line}, texts.last());
            pdf.endPage();
        }
        // Read before finish(), so it counts the pages ended so far and not what the file says.
        counted = pdf.pageCount();
    }));
    EXPECT_EQ(counted, pages);
    const QStringList read = PdfPages(path("out.pdf"));
    ASSERT_EQ(read.size(), pages);
    for (int i = 0; i < pages; ++i)
        EXPECT_EQ(read[i].split(u'\n').value(59), texts[i]);
    const Tool info = poppler(QStringLiteral("pdfinfo"));
    EXPECT_TRUE(info.out.contains(QRegularExpression(QStringLiteral("Pages: +30\n"))));
    EXPECT_TRUE(info.out.contains(
        QRegularExpression(QStringLiteral("Page size: +595.276 x 841.89 pts \\(A4\\)\n"))))
        << qPrintable(info.out);
    // The title has a letter outside ASCII, so its encoding is tested along with its presence.
    EXPECT_TRUE(info.out.contains(QRegularExpression(QStringLiteral("Title: +Bücher\n"))));
    EXPECT_TRUE(info.out.contains(QRegularExpression(QStringLiteral("Creator: +Corvane\n"))));

    // The same calls again give the same bytes, whatever the threads did.
    const QByteArray first = ReadFile(path("out.pdf"));
    // Overwrites out.pdf, so the first bytes were read into memory before. Equal bytes also mean
    // that nothing such as the time of writing may slip in unless the caller sets it.
    ASSERT_TRUE(write([&](PdfDocument &pdf) {
        const int font = pdf.addFont(face);
        for (int i = 1; i <= pages; ++i) {
            pdf.beginPage();
            for (int line = 0; line < 60; ++line)
                Draw(pdf, font, face, 10, {40, 40.0 + 12 * line}, texts[i - 1]);
            pdf.endPage();
        }
    }));
    EXPECT_EQ(ReadFile(path("out.pdf")), first);
}

// Each cross-reference entry points at its object's first byte, so that no
// reader has to rebuild the table.
TEST_F(PdfDocumentTest, CrossReferenceIsExact)
{
    const QRawFont face = Face(QStringLiteral("DejaVu Sans"));
    ASSERT_TRUE(write([&](PdfDocument &pdf) {
        const int font = pdf.addFont(face);
        for (int i = 0; i < 3; ++i) {
            pdf.beginPage();
            Draw(pdf, font, face, 10, {40, 40}, QStringLiteral("xref"));
            pdf.endPage();
        }
    }));
    const QByteArray bytes = ReadFile(path("out.pdf"));
    // Searched from the end, because the pointer to the table stands in the last lines of a PDF
    // file.
    const qsizetype startxref = bytes.lastIndexOf("startxref\n");
    ASSERT_GT(startxref, 0);
    // 10 is the length of "startxref\n"; the next line is the offset of the table as a decimal
    // number.
    const qsizetype xref = bytes.mid(startxref + 10).split('\n').value(0).toLongLong();
    ASSERT_EQ(bytes.mid(xref, 5), QByteArray("xref\n"));
    const QList<QByteArray> lines = bytes.mid(xref).split('\n');
    // The second line of the table reads "0 N". N also counts entry 0, the head of the free list,
    // which points at no object, so the loop starts at 1.
    const int count = lines.value(1).split(' ').value(1).toInt();
    ASSERT_GT(count, 10);
    for (int n = 1; n < count; ++n) {
        const QByteArray entry = lines.value(2 + n);
        ASSERT_EQ(entry.size(), 19) << n; // 20 bytes with its end of line
        const qsizetype at = entry.left(10).toLongLong();
        // 6 is the length of " 0 obj": for object 12 the eight bytes "12 0 obj" must stand at the
        // offset.
        EXPECT_EQ(bytes.mid(at, QByteArray::number(n).size() + 6), QByteArray::number(n) + " 0 obj")
            << n;
    }
}

TEST_F(PdfDocumentTest, FailingSinkFailsFinish)
{
    const QRawFont face = Face(QStringLiteral("DejaVu Sans"));
    // The same calls go to every sink below, so the size measured with the first one holds for the
    // limits of the others.
    auto draw = [&](PdfDocument &pdf) {
        const int font = pdf.addFont(face);
        for (int i = 0; i < 5; ++i) {
            pdf.beginPage();
            Draw(pdf, font, face, 10, {40, 40}, QStringLiteral("Sink %1").arg(i));
            pdf.endPage();
        }
    };
    std::size_t total = 0;
    {
        PdfDocument pdf(
            [&total](const char *, std::size_t size) {
                total += size;
                return true;
            },
            kA4);
        draw(pdf);
        ASSERT_TRUE(pdf.finish());
    }
    // At the header, among the pages, in the fonts, and at the last byte.
    for (std::size_t limit : {std::size_t(0), std::size_t(2000), total / 2, total - 1}) {
        SCOPED_TRACE(limit);
        std::size_t taken = 0;
        PdfDocument pdf(
            [&taken, limit](const char *, std::size_t size) {
                // Counted even when refused, so once the limit is passed every later write fails
                // too. With total - 1 only the write that brings the last byte is refused.
                taken += size;
                return taken <= limit;
            },
            kA4);
        draw(pdf);
        EXPECT_FALSE(pdf.finish());
        // Asking again must not turn a failed document into a good one.
        EXPECT_FALSE(pdf.finish());
    }
}

TEST_F(PdfDocumentTest, FacesByIndex)
{
    const QRawFont small = QRawFont::fromFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    const QRawFont large = QRawFont::fromFont(QFont(QStringLiteral("DejaVu Sans"), 30));
    const QRawFont serif = QRawFont::fromFont(QFont(QStringLiteral("DejaVu Serif"), 8));
    const QRawFont type1 = FaceFile(QStringLiteral("Nimbus Sans:fontformat=Type 1"));
    ASSERT_TRUE(type1.isValid());
    PdfDocument pdf([](const char *, std::size_t) { return true; }, kA4);
    EXPECT_EQ(pdf.addFont(small), 0);
    // The size belongs to drawGlyphs() and not to the font, so the same face at 30 points gets the
    // index it had at 8.
    EXPECT_EQ(pdf.addFont(large), 0);
    EXPECT_EQ(pdf.addFont(serif), 1);
    // An earlier face keeps its index after another one has been added.
    EXPECT_EQ(pdf.addFont(small), 0);
    EXPECT_EQ(pdf.addFont(type1), -1); // no tables to embed
    EXPECT_EQ(pdf.addFont(QRawFont()), -1);
    EXPECT_TRUE(pdf.finish());
}

// Calls that make no sense leave the file valid and the good text in it.
TEST_F(PdfDocumentTest, BadCallsAreIgnored)
{
    const QRawFont face = Face(QStringLiteral("DejaVu Sans"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    ASSERT_TRUE(write([&](PdfDocument &pdf) {
        const int font = pdf.addFont(face);
        const GlyphRun run = Glyphs(face, QStringLiteral("Good"));
        const int n = int(run.glyphs.size());
        pdf.drawGlyphs(font, 10, {40, 40}, run.glyphs.data(), run.chars.data(), n); // no page
        pdf.drawLine({0, 0}, {10, 10}, 1);
        // No page is open yet, so this must not produce one; the count of pages at the end would
        // show it.
        pdf.endPage();
        pdf.beginPage();
        // -1 is what addFont() gives for a face it refuses, so a caller that does not check it
        // ends up here; 7 was never given out.
        pdf.drawGlyphs(-1, 10, {40, 40}, run.glyphs.data(), run.chars.data(), n);
        pdf.drawGlyphs(7, 10, {40, 40}, run.glyphs.data(), run.chars.data(), n);
        pdf.drawGlyphs(font, 10, {40, 40}, run.glyphs.data(), run.chars.data(), 0);
        pdf.drawGlyphs(font, 10, {40, 40}, run.glyphs.data(), run.chars.data(), -3);
        pdf.drawGlyphs(font, 10, {40, 40}, nullptr, run.chars.data(), n);
        // Zero, negative, not a number and infinite: none of them is a size that can be written
        // into the page.
        for (double size : {0.0, -4.0, nan, inf})
            pdf.drawGlyphs(font, size, {40, 40}, run.glyphs.data(), run.chars.data(), n);
        for (QPointF at : {QPointF(nan, 40), QPointF(40, inf)})
            pdf.drawGlyphs(font, 10, at, run.glyphs.data(), run.chars.data(), n);
        pdf.drawLine({nan, 0}, {10, 10}, 1);
        pdf.drawLine({0, 0}, {10, 10}, nan);
        // These values are finite, so a check for nan and infinity lets them through. PDF numbers
        // have no exponent form, and the tools below must still read the page without complaint.
        pdf.drawGlyphs(font, 1e30, {1e300, -1e300}, run.glyphs.data(), run.chars.data(), n);
        pdf.drawLine({-1e300, 0}, {1e300, 10}, 1e300);
        // Glyphs past the face and chars that are no code point, around good ones.
        const quint32 glyphs[] = {run.glyphs[0], 70000,
                                  quint32(face.glyphIndexesForString(QStringLiteral("x"))[0]),
                                  0xFFFFFFFF, run.glyphs[1]};
        // The glyph of x is a real one, but 0xD800 is half a surrogate pair and no character.
        // 0x110000 is one past the last code point, 0x10FFFF. Only G and o, the first and the
        // last, are good in both arrays.
        const char32_t chars[] = {U'G', U'Q', 0xD800, 0x110000, U'o'};
        pdf.drawGlyphs(font, 10, {40, 200}, glyphs, chars, 5);
        // Even without chars this line reads as "Good": the mapping to text belongs to the font,
        // and the calls around it name the characters of the same glyphs.
        pdf.drawGlyphs(font, 10, {40, 300}, run.glyphs.data(), nullptr, n);
        // Drawn last but highest on the page, so it is the first line of the text expected below.
        pdf.drawGlyphs(font, 10, {40, 100}, run.glyphs.data(), run.chars.data(), n);
        pdf.endPage();
        pdf.endPage();
    }));
    poppler(QStringLiteral("pdffonts"));
    const Tool info = poppler(QStringLiteral("pdfinfo"));
    EXPECT_TRUE(info.out.contains(QRegularExpression(QStringLiteral("Pages: +1\n"))));
    poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout")});
    // The glyphs past the face and the one with no code point give no text.
    EXPECT_EQ(PdfPages(path("out.pdf")), QStringList{QStringLiteral("Good\nG o\nGood")});
}

// The bytes of the first font file stream, as stored (compressed).
qsizetype FontFileLength(const QByteArray &file)
{
    // The first key stands in the stream of a TrueType face, the second in that of a CFF one; -1
    // comes back when the file has neither.
    for (const char *key : {"/Length1 ", "/CIDFontType0C"}) {
        const qsizetype at = file.indexOf(key);
        if (at < 0)
            continue;
        // The key stands inside the dictionary, so the search goes back to where that dictionary
        // begins; 11 is the length of its opening "<< /Length ".
        const qsizetype frame = file.lastIndexOf("<< /Length ", at);
        return file.mid(frame + 11, file.indexOf(' ', frame + 11) - frame - 11).toLongLong();
    }
    return -1;
}

// A face is embedded as its fsType lets it: not at all under a restricted
// licence or for bitmaps only, whole when subsets are forbidden, else as a
// subset; where several usage bits are set, the least restrictive counts.
TEST_F(PdfDocumentTest, TheLicenceDecidesWhetherAndHowMuchIsEmbedded)
{
    struct Case {
        quint16 fsType;
        bool embedded;
        bool subset;
    };
    // 0x0006 sets both 0x0002, refused alone, and 0x0004, allowed alone, so the face is embedded.
    // 0x0202 adds the bit for bitmaps only to a restricted face and stays refused. 0x0104 adds the
    // ban on subsets to 0x0004, so the face goes in whole.
    const Case cases[] = {
        {0x0000, true, true},   {0x0002, false, false}, {0x0004, true, true},
        {0x0008, true, true},   {0x0006, true, true},   {0x0202, false, false},
        {0x0200, false, false}, {0x0100, true, false},  {0x0104, true, false},
    };
    const QRawFont dejaVu = Face(QStringLiteral("DejaVu Sans"));
    const QString text = QStringLiteral("Licensed text");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fsType);
        const QRawFont face(FaceCopy(dejaVu, QStringLiteral("Corvane Copy"), c.fsType), 12);
        ASSERT_TRUE(face.isValid());
        int font = -2;
        ASSERT_TRUE(write([&](PdfDocument &pdf) {
            font = pdf.addFont(face);
            pdf.beginPage();
            // For a refused face the font is -1 and the call draws nothing, but the document must
            // still be written and sound.
            Draw(pdf, font, face, 12, {40, 60}, text);
            pdf.endPage();
        }));
        EXPECT_EQ(font >= 0, c.embedded) << font;
        if (!c.embedded)
            continue;
        EXPECT_EQ(PdfPages(path("out.pdf")), QStringList{text});
        const Tool fonts = poppler(QStringLiteral("pdffonts"));
        // The copy has a family name of its own to look for. A subset has the tag before it and
        // "yes yes" for embedded and subset; a whole face starts the line with its bare name and
        // has "yes no".
        static const QRegularExpression subset(
            QStringLiteral("\n[A-Z]{6}\\+CorvaneCopy +CID TrueType +Identity-H +yes +yes"));
        static const QRegularExpression whole(
            QStringLiteral("\nCorvaneCopy +CID TrueType +Identity-H +yes +no"));
        EXPECT_TRUE(fonts.out.contains(c.subset ? subset : whole)) << qPrintable(fonts.out);
        // DejaVu Sans is 700 KB, 300 KB compressed; a dozen glyphs are a few.
        const qsizetype length = FontFileLength(ReadFile(path("out.pdf")));
        if (c.subset)
            EXPECT_LT(length, 20000);
        else
            EXPECT_GT(length, 200000);
    }
}

// A subset draws each glyph as the whole face does, in each kind of
// outlines: the pages of both, rendered, are the same pixels.
TEST_F(PdfDocumentTest, ASubsetDrawsAsTheWholeFace)
{
    for (const TextCase &c : TextsAndCidFace()) {
        SCOPED_TRACE(c.family);
        const QRawFont face = Face(QString::fromUtf8(c.family));
        ASSERT_EQ(face.familyName(), QString::fromUtf8(c.family));
        // 0x0100 forbids subsets, so this copy of the same outlines is embedded whole.
        const QRawFont whole(FaceCopy(face, QStringLiteral("Whole Face"), 0x0100), 12);
        ASSERT_TRUE(whole.isValid());
        QImage pages[2];
        qsizetype lengths[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            // The first round writes the subset and the second the whole face, both to out.pdf, so
            // the length and the picture are taken before the next round.
            const QRawFont &f = i == 0 ? face : whole;
            ASSERT_TRUE(write([&](PdfDocument &pdf) {
                const int font = pdf.addFont(f);
                ASSERT_GE(font, 0);
                pdf.beginPage();
                // At 100 dots an inch the baseline at 60 points falls on pixel row 60 * 100 / 72 =
                // 83, within the top 120 rows that are searched for ink below.
                Draw(pdf, font, f, 24, {30, 60}, QString::fromUtf8(c.text));
                pdf.endPage();
            }));
            lengths[i] = FontFileLength(ReadFile(path("out.pdf")));
            const QString png = path(QStringLiteral("page%1").arg(i));
            const Tool render =
                RunTool(QStringLiteral("pdftoppm"),
                        {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-singlefile"),
                         QStringLiteral("-png"), path("out.pdf"), png});
            ASSERT_EQ(render.exitCode, 0) << qPrintable(render.err);
            // With -singlefile pdftoppm adds only ".png" to the name it is given, with no page
            // number.
            pages[i] = QImage(png + QStringLiteral(".png"));
            ASSERT_FALSE(pages[i].isNull());
        }
        EXPECT_TRUE(pages[0] == pages[1]);
        // Equal pixels would also come from two whole faces, so the first must be less than a
        // quarter of the size of the second.
        EXPECT_LT(lengths[0] * 4, lengths[1]) << lengths[0] << " " << lengths[1];
        // Something is drawn: the page is not blank.
        EXPECT_NE(pages[0].copy(0, 0, 800, 120).convertToFormat(QImage::Format_Mono),
                  QImage(800, 120, QImage::Format_Mono));
    }
}

// The document information says what made the file and when, and the
// catalog the language; nothing that is no language tag goes in.
TEST_F(PdfDocumentTest, InformationSaysProducerDateAndLanguage)
{
    const QRawFont face = Face(QStringLiteral("DejaVu Sans"));
    struct Case {
        QString language;
        QByteArray lang; // in the catalog, empty for none
    };
    // The brackets in the third value would end the PDF string early and turn the rest into a key
    // of the catalog, so no /Lang at all is expected for it, just as for no language.
    const Case cases[] = {{QStringLiteral("ja"), "/Lang (ja)"},
                          {QStringLiteral("zh-Hant"), "/Lang (zh-Hant)"},
                          {QStringLiteral("en) /Evil (x"), {}},
                          {QString(), {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.language));
        ASSERT_TRUE(write([&](PdfDocument &pdf) {
            pdf.setProducer(QStringLiteral("Corvane 9.1"));
            // A fixed moment, 1700000000 seconds after the start of 1970, is 2023-11-14 22:13:20
            // UTC, the text expected from pdfinfo below.
            pdf.setCreationDate(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
            pdf.setLanguage(c.language);
            const int font = pdf.addFont(face);
            pdf.beginPage();
            Draw(pdf, font, face, 12, {40, 60}, QStringLiteral("Info"));
            pdf.endPage();
        }));
        const QByteArray bytes = ReadFile(path("out.pdf"));
        const qsizetype catalog = bytes.indexOf("/Type /Catalog");
        ASSERT_GT(catalog, 0);
        // Cut at the first ">>", so that a /Lang elsewhere in the file does not count. A
        // dictionary nested before /Lang would end the cut too soon.
        const QByteArray catalogDict = bytes.mid(catalog, bytes.indexOf(">>", catalog) - catalog);
        if (c.lang.isEmpty())
            EXPECT_FALSE(catalogDict.contains("/Lang")) << catalogDict.constData();
        else
            EXPECT_TRUE(catalogDict.contains(c.lang)) << catalogDict.constData();
        const Tool info = poppler(QStringLiteral("pdfinfo"), {QStringLiteral("-isodates")});
        EXPECT_TRUE(
            info.out.contains(QRegularExpression(QStringLiteral("Producer: +Corvane 9.1\n"))))
            << qPrintable(info.out);
        EXPECT_TRUE(info.out.contains(
            QRegularExpression(QStringLiteral("CreationDate: +2023-11-14T22:13:20Z\n"))))
            << qPrintable(info.out);
        const Tool check =
            RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path("out.pdf")});
        EXPECT_EQ(check.exitCode, 0) << qPrintable(check.out + check.err);
    }
}

TEST_F(PdfDocumentTest, NoPagesGivesOneBlankPage)
{
    // Nothing is drawn and no page is begun, so finish() has to supply the blank page itself, and
    // write() checks that the file is sound.
    ASSERT_TRUE(write([](PdfDocument &) {}));
    const Tool info = poppler(QStringLiteral("pdfinfo"));
    EXPECT_TRUE(info.out.contains(QRegularExpression(QStringLiteral("Pages: +1\n"))))
        << qPrintable(info.out);
}

} // namespace
} // namespace corvane::test
