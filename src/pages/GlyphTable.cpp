// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/GlyphTable.h"

#include "pages/PrintFaces.h"
#include "pdf/FontProgram.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

namespace corvane {

GlyphTable::GlyphTable(const QFont &font, qreal size, PrintFaces &faces)
    : m_font(font), m_size(size), m_faces(faces), m_direct(kDirect, Glyph{kUnknown, 0, 0})
{
    m_primary = faces.index(QRawFont::fromFont(font));
    const QRawFont &sized = faces.sized(m_primary, size);
    m_ascent = sized.ascent();
    m_descent = sized.descent();
    m_lineSpacing = sized.ascent() + sized.descent() + sized.leading();
    m_averageCharWidth = sized.averageCharWidth();
}

GlyphTable::Glyph GlyphTable::inFace(int face, quint32 index)
{
    // At a pixel a font unit the advance is the face's own, not rounded to a
    // 64th of a pixel at our size, so it matches the widths a PDF gives.
    const qreal units = m_faces.all()[std::size_t(face)].unitsPerEm();
    QPointF advance;
    m_faces.sized(face, units)
        .advancesForGlyphIndexes(&index, &advance, 1, QRawFont::UseDesignMetrics);
    return {face, index, float(advance.x() * m_size / units)};
}

GlyphTable::Glyph GlyphTable::find(char32_t c)
{
    // Control characters have no picture; a tab is a blank.
    if (c == u'\t')
        c = u' ';
    else if (c < 0x20 || (c >= 0x7f && c < 0xa0))
        return {};
    // A byte that its code page cannot read is kept as a lone surrogate; on
    // paper it shows as the replacement mark.
    else if (c >= 0xd800 && c < 0xe000)
        c = 0xfffd;

    const Glyph usual = usualFace(c);
    if (m_faces.embeddable(usual.face))
        return usual;
    const Glyph licensed = licensedFace(c);
    return licensed.face >= 0 ? licensed : usual;
}

GlyphTable::Glyph GlyphTable::usualFace(char32_t c)
{
    const QString text = QString::fromUcs4(&c, 1);
    quint32 index = 0;
    int count = 1;
    const QRawFont &primary = m_faces.all()[std::size_t(m_primary)];
    if (primary.glyphIndexesForChars(text.constData(), int(text.size()), &index, &count) &&
        count == 1 && index != 0)
        return inFace(m_primary, index);

    // The face the system falls back on for this character.
    QTextLayout layout(text, m_font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QList<quint32> indexes = run.glyphIndexes();
        // Where no installed face has the character, Qt draws a box from a
        // face of no file, which has no name to tell it by (asking for one
        // crashes) and nothing a PDF could embed.
        if (!indexes.isEmpty() && indexes.front() != 0 &&
            !run.rawFont().fontTable("cmap").isEmpty())
            return inFace(m_faces.index(run.rawFont()), indexes.front());
    }
    return inFace(m_primary, 0);
}

GlyphTable::Glyph GlyphTable::licensedFace(char32_t c)
{
    if (!m_licensedSought) {
        m_licensedSought = true;
        QStringList families = QFontDatabase::families();
        families.prepend(QStringLiteral("sans-serif"));
        for (const QString &family : families) {
            QFont font = m_font;
            font.setFamilies({family});
            const QRawFont face = QRawFont::fromFont(font);
            if (face.isValid() && !face.fontTable("cmap").isEmpty() &&
                FontProgram::EmbeddingAllowed(face))
                m_licensed.push_back(face);
        }
    }
    const QString text = QString::fromUcs4(&c, 1);
    for (const QRawFont &face : m_licensed) {
        quint32 index = 0;
        int count = 1;
        if (face.glyphIndexesForChars(text.constData(), int(text.size()), &index, &count) &&
            count == 1 && index != 0)
            return inFace(m_faces.index(face), index);
    }
    return {};
}

const GlyphTable::Glyph &GlyphTable::other(char32_t c)
{
    const auto known = m_other.find(c);
    if (known != m_other.end())
        return known->second;
    return m_other.emplace(c, c <= 0x10ffff ? find(c) : Glyph{}).first->second;
}

} // namespace corvane
