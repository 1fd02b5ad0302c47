// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QRawFont>

#include <QtGlobal>
#include <vector>

namespace corvane {

// A face as a PDF file embeds it: the font file rebuilt from the tables the
// font engine hands out (so a face from a collection or a memory font works
// as well as a plain file), and the metrics its descriptor and widths need,
// in the PDF's 1000 units to the em.
class FontProgram {
public:
    enum class Outlines { None, TrueType, Cff };

    // Outlines::None when the face cannot be embedded: no outlines (bitmap
    // faces), or tables too short for what they claim. Its licence is not
    // asked here: see embeddingAllowed().
    static FontProgram fromRawFont(const QRawFont &font);
    // Whether the OS/2 fsType lets a document embed the face's outlines.
    static bool LicenceAllows(quint16 fsType);
    static bool EmbeddingAllowed(const QRawFont &font);

    Outlines outlines() const { return m_outlines; }
    int glyphCount() const { return m_glyphCount; }
    // The design advance, never the hinted one: the layout places glyphs by it.
    qreal advance(quint32 glyph) const;
    // A CID-keyed CFF reaches its glyphs by CID, from the charset; any
    // other face by the glyph index itself.
    bool cidKeyed() const { return !m_cids.empty(); }
    quint16 cid(quint32 glyph) const;
    bool embeddingAllowed() const { return LicenceAllows(m_fsType); }
    bool subsettingAllowed() const { return (m_fsType & 0x0100) == 0; }
    // A TrueType file of the face's tables, or the bare CFF table. With the
    // glyphs used (a flag a glyph index) only those, at their own indexes
    // (a CID-keyed CFF: under their own CIDs), unless the licence asks for
    // the whole face.
    QByteArray file(const std::vector<quint8> *used = nullptr) const;

    QByteArray postScriptName() const { return m_postScriptName; }
    int flags() const { return m_flags; }
    int bbox(int i) const { return m_bbox[i]; }
    int ascent() const { return m_ascent; }
    int descent() const { return m_descent; }
    int capHeight() const { return m_capHeight; }
    qreal italicAngle() const { return m_italicAngle; }
    int stemV() const { return m_stemV; }

private:
    QRawFont m_font;
    Outlines m_outlines = Outlines::None;
    int m_glyphCount = 0;
    int m_unitsPerEm = 1000;
    std::vector<quint16> m_advances; // the long metrics; later glyphs repeat the last
    QByteArray m_postScriptName;
    int m_flags = 0;
    int m_bbox[4] = {0, 0, 0, 0};
    int m_ascent = 0;
    int m_descent = 0;
    int m_capHeight = 0;
    qreal m_italicAngle = 0;
    int m_stemV = 0;
    quint16 m_fsType = 0;
    std::vector<quint16> m_cids; // by glyph index, for a CID-keyed CFF
};

} // namespace corvane
