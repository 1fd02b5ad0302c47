// SPDX-License-Identifier: GPL-3.0-or-later
// A program of the PDF writer and Qt Gui alone: one page with a word and a
// rule, to the file named. Exit status 1 when the file could not be made.
#include "pdf/PdfDocument.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QRawFont>

#include <vector>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    corvane::PdfDocument pdf(
        [&file](const char *data, std::size_t size) {
            return file.write(data, qint64(size)) == qint64(size);
        },
        QSizeF(595.276, 841.89));
    const QRawFont face = QRawFont::fromFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    const int font = pdf.addFont(face);
    const QString word = QStringLiteral("Corvane");
    const QList<quint32> glyphs = face.glyphIndexesForString(word);
    std::vector<char32_t> chars;
    for (const uint c : word.toUcs4())
        chars.push_back(char32_t(c));
    pdf.beginPage();
    pdf.drawGlyphs(font, 12, QPointF(72, 72), glyphs.constData(), chars.data(), int(chars.size()));
    pdf.drawLine(QPointF(72, 80), QPointF(300, 80), 0.5);
    return pdf.finish() && file.flush() ? 0 : 1;
}
