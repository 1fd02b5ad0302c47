// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QRawFont>

#include <unordered_map>
#include <vector>

namespace corvane {

class PrintFaces;

// For each character of one font at one size: the face that draws it, its
// glyph and its advance in points. Looked up once a character, so that the
// layout of a long print costs a table read a character instead of a
// shaping pass a line. Every face is shaped as written, one glyph a
// character, which holds for the scripts of the handhelds' code pages. A
// face whose licence forbids embedding it in a document draws only what no
// other face has, so that a PDF file of the print can hold its faces.
class GlyphTable {
public:
    struct Glyph {
        int face = -1; // -1: nothing is drawn, as for a control character
        quint32 index = 0;
        float advance = 0;
    };

    // The faces must outlive the table.
    GlyphTable(const QFont &font, qreal size, PrintFaces &faces);

    const Glyph &at(char32_t c)
    {
        if (c < kDirect) {
            Glyph &glyph = m_direct[c];
            if (glyph.face == kUnknown)
                glyph = find(c);
            return glyph;
        }
        return other(c);
    }

    qreal size() const { return m_size; }
    qreal ascent() const { return m_ascent; }
    qreal descent() const { return m_descent; }
    qreal lineSpacing() const { return m_lineSpacing; }
    qreal averageCharWidth() const { return m_averageCharWidth; }

private:
    static constexpr char32_t kDirect = 0x10000;
    static constexpr int kUnknown = -2;

    Glyph find(char32_t c);
    Glyph usualFace(char32_t c);
    Glyph licensedFace(char32_t c);
    const Glyph &other(char32_t c);
    Glyph inFace(int face, quint32 index);

    QFont m_font;
    qreal m_size;
    PrintFaces &m_faces;
    int m_primary = 0;
    qreal m_ascent = 0;
    qreal m_descent = 0;
    qreal m_lineSpacing = 0;
    qreal m_averageCharWidth = 0;
    std::vector<Glyph> m_direct;
    std::unordered_map<char32_t, Glyph> m_other;
    // Faces whose licence lets them be embedded, sought once a character's
    // usual face forbids it: the system's sans serif, then every family.
    std::vector<QRawFont> m_licensed;
    bool m_licensedSought = false;
};

} // namespace corvane
