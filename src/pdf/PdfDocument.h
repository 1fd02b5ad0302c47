// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <memory>

class QDateTime;
class QRawFont;

namespace corvane {

// A PDF file written page by page from glyphs the layout has already chosen,
// for exports too large for QPdfWriter's pace. Each face is embedded as a
// subset of the glyphs drawn (whole where its licence forbids subsets), and
// text is written as glyph indexes (CIDs for a CID-keyed face), with a map
// back to the characters for copying and searching. The same calls give the
// same bytes: pages are compressed on worker threads but written in order,
// and the only date is the one the caller sets.
//
// Calls that make no sense are ignored rather than let into the file: a
// font index that addFont did not give, drawing with no page begun, a count
// of 0 or less, a size that is not above 0, a point that is not finite.
// Points far off the page and sizes past 32000 are clamped; a page size
// under a point gives A4. A glyph index beyond the face's glyphs is drawn as
// glyph 0. A glyph keeps the first char given for it, as the map back holds
// one text a glyph; a char that is no code point (a surrogate, beyond
// U+10FFFF, or 0) gives none. beginPage with a page open ends it first;
// finish() ends an open page, and gives a file of no pages one blank page, as
// a PDF file needs one.
class PdfDocument {
public:
    // Bytes go to the sink as soon as they are made, so memory stays flat on
    // thousands of pages; a false from the sink makes finish() fail.
    using Sink = std::function<bool(const char *data, std::size_t size)>;
    PdfDocument(Sink sink, QSizeF pagePoints); // page size in points (A4: 595.276 x 841.89)
    ~PdfDocument();
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    void setTitle(const QString &title); // before finish(); goes to /Info
    void setCreator(const QString &creator);
    void setProducer(const QString &producer);
    void setCreationDate(const QDateTime &when); // none unless set
    // The document's language, a tag such as "ja"; one that is no tag is ignored.
    void setLanguage(const QString &tag);
    // The index of the face among the document's fonts (the same face again gives the same
    // index); -1 when the face cannot be embedded. Any pixel size of the QRawFont. Embedded are
    // TrueType outlines and CFF, name-keyed or CID-keyed; Type 1 and bitmap faces give -1, as
    // does a face whose licence (OS/2 fsType) forbids embedding.
    int addFont(const QRawFont &font);
    void beginPage();
    // Glyphs of one font at a size in points. The first glyph's origin is on the baseline at
    // `origin`, in points from the page's top-left corner (y grows downwards, as in QPainter);
    // each next glyph follows after the font's own (design, unhinted) advance. `chars` holds the
    // text of each glyph (one code point a glyph) so that copying and searching in a viewer
    // give the text back; it may be null for glyphs with no text.
    void drawGlyphs(int font, qreal size, QPointF origin, const quint32 *glyphs,
                    const char32_t *chars, int count);
    void drawLine(QPointF from, QPointF to, qreal width); // black, in points
    void endPage();
    // The fonts, the page tree, /Info and the cross-reference. False when the sink failed.
    // Once called, the document takes no more pages.
    bool finish();
    int pageCount() const; // the pages begun, an open one included

private:
    struct Private;
    std::unique_ptr<Private> m_d;
};

} // namespace corvane
