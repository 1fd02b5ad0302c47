// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/PdfDocument.h"

#include "pdf/FontProgram.h"
#include "pdf/StreamCompressor.h"

#include <QDateTime>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

namespace corvane {

namespace {

// Writes a PDF front to back through a sink callback, counting the bytes it passes on so that the
// cross-reference table can give object positions. Drawing calls append operators to the open
// page's content string; endPage() pushes that string to the compressor, and finished streams are
// written as they come back. Drawing also marks the glyphs used, so fonts wait until finish(),
// followed by the resources, page tree, catalog, information and trailer. A font must come from
// addFont() before it is drawn, drawing needs an open page, and nothing can be added after
// finish().
constexpr int kLevel = StreamCompressor::kLevel;
// A literal string longer than this is past what older readers accept.
constexpr int kRunGlyphs = 8000;
// Coordinates beyond what older readers take as a number.
constexpr double kFar = 32000;

// These numbers are also spelled out in the strings below ("/Parent 2 0 R", "/Resources 4 0 R",
// "/Root 1 0 R", "/Info 3 0 R") and fill the first slots of `offsets`, so a change here must be
// made there too.
enum : int { kCatalog = 1, kPages, kInfo, kResources };

// `text` and `used` are indexed by glyph index and sized to the program's glyph count, which
// drawGlyphs() takes as its bound. A font whose `anyUsed` stays false is left out of the file.
struct Font {
    FontProgram program;
    std::vector<char32_t> text; // a glyph's first valid char, 0 for none
    std::vector<quint8> used;
    bool anyUsed = false;
};

// A face already offered, by engine for the quick match and by its tables
// for another pixel size of the same face.
struct Seen {
    QRawFont raw;
    QByteArray key;
    // Index into the document's fonts, or -1 for a face that was refused, so that it is not parsed
    // again.
    int index;
};

// Works in whole thousandths, since PDF numbers have no exponent form. 12.5 becomes 12500, is
// written as "12" and ".500", and is trimmed to "12.5".
void Number(std::string &out, double v)
{
    if (!std::isfinite(v)) // callers refuse these; a stray one still gives a number
        v = 0;
    long long m = std::llround(std::clamp(v, -kFar, kFar) * 1000);
    // The sign is taken after rounding, so -0.0004 rounds to 0 and is written "0", not "-0".
    if (m < 0) {
        out += '-';
        m = -m;
    }
    char buf[24];
    char *end = std::to_chars(buf, buf + sizeof buf, m / 1000).ptr;
    if (const int frac = int(m % 1000)) {
        *end++ = '.';
        *end++ = char('0' + frac / 100);
        *end++ = char('0' + frac / 10 % 10);
        *end++ = char('0' + frac % 10);
        // Stops by itself: frac is not zero here, so one of the three digits is not '0'.
        while (end[-1] == '0')
            --end;
    }
    out.append(buf, end);
}

void Int(std::string &out, long long v)
{
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// Writes the low 16 bits only; a character above U+FFFF must be split into surrogates first. 0x41
// gives "0041".
void Hex4(std::string &out, unsigned v)
{
    static const char digits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += digits[(v >> shift) & 15];
}

// A text string of the document information: UTF-16 with its mark, in hex.
std::string TextString(const QString &s)
{
    std::string out = "<FEFF";
    for (QChar c : s)
        Hex4(out, c.unicode());
    out += '>';
    return out;
}

// Zero is refused because it means "no text" in Font::text, and surrogates because ToUnicode()
// makes its own pairs from whole code points.
bool IsCodePoint(char32_t c)
{
    return c != 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// Writes one byte, or two when an escape is needed, and returns the position after them. The
// caller must have room for two bytes for each byte passed.
char *Escaped(char *p, unsigned char b)
{
    // An unescaped CR in a literal string would be read as LF.
    static constexpr auto escapes = [] {
        std::array<char, 256> e{};
        e['('] = '(';
        e[')'] = ')';
        e['\\'] = '\\';
        e['\r'] = 'r';
        return e;
    }();
    if (const char e = escapes[b]) [[unlikely]] {
        *p++ = '\\';
        *p++ = e;
    } else {
        *p++ = char(b);
    }
    return p;
}

// The glyphs used, by the code the pages draw each with: its index, or
// for a CID-keyed face its CID.
std::vector<std::pair<unsigned, unsigned>> UsedCodes(const Font &font)
{
    std::vector<std::pair<unsigned, unsigned>> codes;
    for (std::size_t g = 0; g < font.used.size(); ++g) {
        if (font.used[g])
            codes.emplace_back(font.program.cid(quint32(g)), unsigned(g));
    }
    // Glyph order need not be CID order, and Widths() joins only neighbouring codes that ascend.
    // Without CIDs the code is the glyph index, so the loop has already put them in order.
    if (font.program.cidKeyed())
        std::sort(codes.begin(), codes.end());
    return codes;
}

// Builds the CMap that lets a reader turn the drawn codes back into text for search and copying.
// Glyphs that were drawn without a usable character get no entry.
std::string ToUnicode(const Font &font, const std::vector<std::pair<unsigned, unsigned>> &codes)
{
    std::vector<std::pair<unsigned, char32_t>> map;
    for (const auto &[code, g] : codes) {
        if (font.text[g])
            map.emplace_back(code, font.text[g]);
    }
    std::string out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A bfchar section may hold at most 100 entries, so 250 mappings come out as sections of 100,
    // 100 and 50.
    for (std::size_t at = 0; at < map.size(); at += 100) {
        const std::size_t n = std::min<std::size_t>(100, map.size() - at);
        Int(out, static_cast<long long>(n));
        out += " beginbfchar\n";
        for (std::size_t i = at; i < at + n; ++i) {
            out += '<';
            Hex4(out, map[i].first);
            out += "> <";
            const char32_t c = map[i].second;
            // Beyond U+FFFF the target is a UTF-16 pair: U+1F600 leaves 0xF600 after the
            // subtraction, which gives D83D and DE00.
            if (c >= 0x10000) {
                Hex4(out, 0xD800 + ((c - 0x10000) >> 10));
                Hex4(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                Hex4(out, c);
            }
            out += ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

// Groups consecutive codes under their first one. Codes 3, 4 and 7 with widths 500, 600 and 250
// give "3 [500 600]" and "7 [250]". The codes must come in ascending order, as UsedCodes() returns
// them.
std::string Widths(const Font &font, const std::vector<std::pair<unsigned, unsigned>> &codes)
{
    std::string out = "[";
    for (std::size_t i = 0; i < codes.size();) {
        Int(out, static_cast<long long>(codes[i].first));
        out += " [";
        unsigned next = codes[i].first;
        for (; i < codes.size() && codes[i].first == next; ++i, ++next) {
            Number(out, font.program.advance(codes[i].second));
            out += ' ';
        }
        // Replaces the space after the last width. There is one, because the inner loop runs at
        // least once: `next` starts at the current code.
        out.back() = ']';
        out += '\n';
    }
    out += ']';
    return out;
}

// The six capitals before a subset's name, from the face and the glyphs in
// it: the same subset gets the same tag, so that the same document gives
// the same bytes, and two subsets of one face are told apart.
std::string SubsetTag(const Font &font)
{
    quint64 hash = 0xcbf29ce484222325ull;
    auto mix = [&hash](unsigned byte) {
        hash ^= byte & 0xff;
        hash *= 0x100000001b3ull;
    };
    for (char c : font.program.postScriptName())
        mix(unsigned(c));
    for (std::size_t g = 0; g < font.used.size(); ++g) {
        if (font.used[g]) {
            // Two bytes of the index go in, low byte first, so glyphs 1 and 257 do not mix alike.
            mix(unsigned(g));
            mix(unsigned(g >> 8));
        }
    }
    std::string tag(6, 'A');
    // Takes base 26 digits, lowest first: a hash of 28 would give "CBAAAA".
    for (char &c : tag) {
        c = char('A' + hash % 26);
        hash /= 26;
    }
    return tag + '+';
}

// A date as the document information writes it, in UTC.
std::string PdfDate(const QDateTime &when)
{
    const QDateTime utc = when.toUTC();
    return "(D:" + utc.toString(QStringLiteral("yyyyMMddHHmmss")).toStdString() + "Z)";
}

} // namespace

struct PdfDocument::Private {
    Sink sink;
    QSizeF page;
    QString title;
    QString creator;
    QString producer;
    QDateTime created;
    std::string language;
    std::vector<Font> fonts;
    std::vector<Seen> seen;
    // Slot 0 is the head of the free list and slots 1 to 4 are the fixed objects, so newObject()
    // starts at 5.
    std::vector<quint64> offsets{0, 0, 0, 0, 0}; // by object number
    // Must match the position in the output, counted from the first header byte, because the
    // object offsets and startxref are read from it.
    quint64 written = 0;
    // Once set it stays set: write() then sends nothing more, and finish() returns false.
    bool failed = false;
    bool finished = false;

    bool inPage = false;
    bool inText = false;
    int pageFont = -1;
    // The font size last set on the page, not a page dimension. It counts only while `pageFont` is
    // not -1, so beginPage() need not reset it.
    double pageSize = 0;
    // -1 matches no width that drawLine() accepts, so the first line on a page writes its width.
    double lineWidth = -1;
    std::string content;
    std::vector<int> pageObjects;
    std::unique_ptr<StreamCompressor> compressor;
    std::deque<std::pair<int, int>> queued; // content and page objects, as compressed

    // Only reserves a number, so that other objects can refer to it before it is written. Its
    // offset stays 0 until beginObject(), which must therefore follow for each number reserved.
    int newObject()
    {
        offsets.push_back(0);
        return int(offsets.size() - 1);
    }
    void write(const char *data, std::size_t size)
    {
        if (failed || size == 0)
            return;
        if (!sink(data, size))
            failed = true;
        written += size;
    }
    void write(const std::string &s) { write(s.data(), s.size()); }
    void beginObject(int n)
    {
        // Taken before the "n 0 obj" line goes out, since the table must point at that line.
        offsets[std::size_t(n)] = written;
        std::string s;
        Int(s, n);
        s += " 0 obj\n";
        write(s);
    }
    void object(int n, const std::string &body)
    {
        beginObject(n);
        write(body);
        write("\nendobj\n", 8);
    }
    // A Flate stream from zlib bytes; `extra` goes into its dictionary.
    void stream(int n, const QByteArray &zlib, const std::string &extra)
    {
        beginObject(n);
        std::string s = "<< /Length ";
        // The length is that of the compressed bytes; the line break before "endstream" is not
        // counted.
        Int(s, zlib.size());
        s += " /Filter /FlateDecode" + extra + " >>\nstream\n";
        write(s);
        write(zlib.constData(), std::size_t(zlib.size()));
        write("\nendstream\nendobj\n", 18);
    }
    // Takes raw bytes and compresses them, where the QByteArray overload expects bytes already
    // compressed. The argument's type alone picks between the two.
    void stream(int n, const std::string &raw, const std::string &extra = {})
    {
        QByteArray zlib =
            qCompress(reinterpret_cast<const uchar *>(raw.data()), qsizetype(raw.size()), kLevel);
        // qCompress() puts a four-byte length before the zlib data, which a Flate stream must not
        // contain.
        stream(n, zlib.mid(4), extra);
    }
    // Writes the streams the compressor hands back, each with its page object. Streams are matched
    // to the front of `queued`, so take() has to return them in the order they were pushed. With
    // `wait` false, as endPage() calls it, the rest stay for a later call.
    void writePages(bool wait)
    {
        QByteArray zlib;
        while (compressor && compressor->take(&zlib, wait)) {
            const auto [contents, page] = queued.front();
            queued.pop_front();
            stream(contents, zlib, {});
            // A page has no MediaBox or Resources of its own: it inherits both from the page tree
            // node that finish() writes.
            std::string s = "<< /Type /Page /Parent 2 0 R /Contents ";
            Int(s, contents);
            s += " 0 R >>";
            object(page, s);
        }
    }
    // Path operators are not allowed inside a text object, so drawLine() calls this first. The
    // font set by Tf outlives ET, which is why `pageFont` is kept.
    void endText()
    {
        if (inText)
            content += "ET\n";
        inText = false;
    }
    // Writes the five objects of a composite font. It has to wait until the pages are done,
    // because the subset, widths and text map are built from the glyphs marked while drawing.
    void writeFont(int index, Font &font)
    {
        const FontProgram &p = font.program;
        const bool cff = p.outlines() == FontProgram::Outlines::Cff;
        const std::vector<std::pair<unsigned, unsigned>> codes = UsedCodes(font);
        const int type0 = newObject(), cid = newObject(), descriptor = newObject(),
                  file = newObject(), toUnicode = newObject();
        fontObjects.emplace_back(index, type0);
        // Appended rather than "/" + ...: GCC 12 at -O3 takes that operator+
        // for an overlapping copy and stops the build with a false -Werror=restrict.
        std::string name = "/";
        // The tag marks the font as a subset, so a face that must be embedded whole goes without
        // it. The same name is used in the font, its descendant and the descriptor.
        if (p.subsettingAllowed())
            name += SubsetTag(font);
        name += p.postScriptName().toStdString();
        std::string s = "<< /Type /Font /Subtype /Type0 /BaseFont " + name +
                        (cff ? "-Identity-H" : "") + " /Encoding /Identity-H /DescendantFonts [";
        Int(s, cid);
        s += " 0 R] /ToUnicode ";
        Int(s, toUnicode);
        s += " 0 R >>";
        object(type0, s);

        s = "<< /Type /Font /Subtype ";
        s += cff ? "/CIDFontType0" : "/CIDFontType2";
        s += " /BaseFont " + name +
             " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
             " /FontDescriptor ";
        Int(s, descriptor);
        s += " 0 R /W " + Widths(font, codes);
        // For TrueType the codes on the page are glyph indexes already. The key does not apply to
        // a CFF descendant, whose glyphs are found through the CFF data.
        if (!cff)
            s += " /CIDToGIDMap /Identity";
        s += " >>";
        object(cid, s);

        s = "<< /Type /FontDescriptor /FontName " + name + " /Flags ";
        Int(s, p.flags());
        s += " /FontBBox [";
        for (int i = 0; i < 4; ++i) {
            Int(s, p.bbox(i));
            s += i < 3 ? " " : "]";
        }
        s += " /ItalicAngle ";
        Number(s, p.italicAngle());
        s += " /Ascent ";
        Int(s, p.ascent());
        s += " /Descent ";
        Int(s, p.descent());
        s += " /CapHeight ";
        Int(s, p.capHeight());
        s += " /StemV ";
        Int(s, p.stemV());
        s += cff ? " /FontFile3 " : " /FontFile2 ";
        Int(s, file);
        s += " 0 R >>";
        object(descriptor, s);

        const QByteArray program = p.file(&font.used);
        std::string extra;
        // FontFile3 needs a Subtype to tell its format; FontFile2 needs the length of the font
        // before compression.
        if (cff) {
            extra = " /Subtype /CIDFontType0C";
        } else {
            extra = " /Length1 ";
            Int(extra, program.size());
        }
        QByteArray zlib = qCompress(program, kLevel);
        stream(file, zlib.mid(4), extra);
        stream(toUnicode, ToUnicode(font, codes));
    }
    std::vector<std::pair<int, int>> fontObjects; // font index and its Type0 object
};

PdfDocument::PdfDocument(Sink sink, QSizeF pagePoints) : m_d(std::make_unique<Private>())
{
    m_d->sink = std::move(sink);
    // A size that is not finite or is under one point falls back to the default page; a larger one
    // is capped at kFar on each side.
    const bool usable = std::isfinite(pagePoints.width()) && std::isfinite(pagePoints.height()) &&
                        pagePoints.width() >= 1 && pagePoints.height() >= 1;
    m_d->page = usable ? pagePoints.boundedTo(QSizeF(kFar, kFar)) : QSizeF(595.276, 841.89);
    // The comment line of four bytes above 127 tells transfer tools that the file is binary.
    static const char header[] = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    m_d->write(header, sizeof header - 1);
}

PdfDocument::~PdfDocument() = default;

void PdfDocument::setTitle(const QString &title)
{
    m_d->title = title;
}

void PdfDocument::setCreator(const QString &creator)
{
    m_d->creator = creator;
}

void PdfDocument::setProducer(const QString &producer)
{
    m_d->producer = producer;
}

void PdfDocument::setCreationDate(const QDateTime &when)
{
    m_d->created = when;
}

void PdfDocument::setLanguage(const QString &tag)
{
    // A language tag is letters, digits and hyphens; anything else would
    // need escapes in the string and is no tag.
    std::string clean;
    for (QChar c : tag) {
        // The ASCII test is needed because isLetterOrNumber() also accepts letters of other
        // scripts. One bad character drops the whole tag and leaves the earlier language in place:
        // "en-GB" is taken, "en_GB" is ignored.
        if (c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-'))
            clean += char(c.unicode());
        else
            return;
    }
    m_d->language = clean;
}

// Returns the index to pass to drawGlyphs(), or -1 for an invalid font, a face that cannot or may
// not be embedded, or a finished document. drawGlyphs() ignores -1, so a caller who wants the text
// must handle it.
int PdfDocument::addFont(const QRawFont &font)
{
    if (m_d->finished || !font.isValid())
        return -1;
    for (const Seen &seen : m_d->seen) {
        if (seen.raw == font)
            return seen.index;
    }
    // The zero bytes keep the fields apart, so that family "AB" with style "C" differs from "A"
    // with "BC".
    const QByteArray key = font.familyName().toUtf8() + '\0' + font.styleName().toUtf8() + '\0' +
                           font.fontTable("head") + '\0' + font.fontTable("hhea") + '\0' +
                           font.fontTable("maxp");
    for (const Seen &seen : m_d->seen) {
        if (seen.key == key) {
            const int index = seen.index;
            // push_back() may move the vector under this loop, so the index is copied first and
            // the function returns at once. The new entry lets the quick match find this font next
            // time.
            m_d->seen.push_back({font, key, index});
            return index;
        }
    }
    FontProgram program = FontProgram::fromRawFont(font);
    int index = -1;
    if (program.outlines() != FontProgram::Outlines::None && program.embeddingAllowed()) {
        index = int(m_d->fonts.size());
        Font f;
        // The glyph count must be read before the program is moved from below.
        f.text.assign(std::size_t(program.glyphCount()), 0);
        f.used.assign(std::size_t(program.glyphCount()), 0);
        f.program = std::move(program);
        m_d->fonts.push_back(std::move(f));
    }
    m_d->seen.push_back({font, key, index});
    return index;
}

void PdfDocument::beginPage()
{
    if (m_d->finished)
        return;
    // A page still open is closed and kept, not discarded.
    endPage();
    m_d->inPage = true;
    m_d->inText = false;
    // A page starts with a fresh graphics state, so font and line width must be written again even
    // if they match the last page.
    m_d->pageFont = -1;
    m_d->lineWidth = -1;
    m_d->content.clear();
}

// Draws one run from a baseline origin measured from the top of the page. `chars`, if given, holds
// one character for each glyph and feeds the text map only. Bad input draws nothing.
void PdfDocument::drawGlyphs(int font, qreal size, QPointF origin, const quint32 *glyphs,
                             const char32_t *chars, int count)
{
    Private &d = *m_d;
    if (!d.inPage || font < 0 || font >= int(d.fonts.size()) || !glyphs || count <= 0 ||
        !(size > 0) || !std::isfinite(size) || !std::isfinite(origin.x()) ||
        !std::isfinite(origin.y()))
        return;
    size = std::min(size, kFar);
    std::string &c = d.content;
    if (!d.inText) {
        c += "BT\n";
        d.inText = true;
    }
    if (font != d.pageFont || size != d.pageSize) {
        c += "/F";
        Int(c, font);
        c += ' ';
        Number(c, size);
        c += " Tf\n";
        d.pageFont = font;
        d.pageSize = size;
    }
    // An absolute matrix, so the run does not depend on where earlier text ended. PDF counts y
    // from the bottom: on a page 800 high, y = 100 becomes 700.
    c += "1 0 0 1 ";
    Number(c, origin.x());
    c += ' ';
    Number(c, d.page.height() - origin.y());
    c += " Tm\n";

    Font &f = d.fonts[std::size_t(font)];
    const quint32 glyphCount = quint32(f.used.size());
    const std::size_t start = c.size();
    // Room for the worst case: two bytes a glyph, each perhaps escaped, and five bytes a string
    // for "(" and ")Tj\n". 8001 glyphs make two strings and reserve 32004 + 10. Nothing may append
    // to the content until the final resize, or `p` would dangle.
    c.resize(start + std::size_t(count) * 4 + std::size_t(count / kRunGlyphs + 1) * 5);
    // Locals, not members: the byte stores below could alias the vectors.
    char *p = c.data() + start;
    char32_t *const text = f.text.data();
    quint8 *const used = f.used.data();
    const FontProgram &program = f.program;
    const bool byCid = program.cidKeyed();
    // A new string carries on where the last one ended, so splitting a long run does not shift its
    // glyphs.
    for (int run = 0; run < count; run += kRunGlyphs) {
        const int end = std::min(count, run + kRunGlyphs);
        *p++ = '(';
        for (int i = run; i < end; ++i) {
            quint32 g = glyphs[i];
            // An index past the face is drawn as glyph 0, which is kept without text because it
            // can stand for many different characters. For other glyphs the first valid character
            // stays.
            if (g >= glyphCount) {
                g = 0;
            } else if (chars && !text[g] && g != 0 && IsCodePoint(chars[i])) {
                text[g] = chars[i];
            }
            used[g] = 1;
            const unsigned code = byCid ? program.cid(g) : g;
            p = Escaped(p, (unsigned char)(code >> 8));
            p = Escaped(p, (unsigned char)(code & 0xff));
        }
        std::memcpy(p, ")Tj\n", 4);
        p += 4;
    }
    // Cuts off the reserve that no escape needed.
    c.resize(std::size_t(p - c.data()));
    f.anyUsed = true;
}

void PdfDocument::drawLine(QPointF from, QPointF to, qreal width)
{
    Private &d = *m_d;
    if (!d.inPage || !std::isfinite(from.x()) || !std::isfinite(from.y()) ||
        !std::isfinite(to.x()) || !std::isfinite(to.y()) || !(width >= 0) || !std::isfinite(width))
        return;
    d.endText();
    std::string &c = d.content;
    if (width != d.lineWidth) {
        Number(c, width);
        c += " w\n";
        d.lineWidth = width;
    }
    Number(c, from.x());
    c += ' ';
    Number(c, d.page.height() - from.y());
    c += " m ";
    Number(c, to.x());
    c += ' ';
    Number(c, d.page.height() - to.y());
    c += " l S\n";
}

void PdfDocument::endPage()
{
    Private &d = *m_d;
    if (!d.inPage)
        return;
    d.endText();
    d.inPage = false;
    if (!d.compressor) {
        // hardware_concurrency() may return 0, which the clamp turns into one worker; 16 cores
        // give four.
        const int cores = int(std::thread::hardware_concurrency());
        d.compressor = std::make_unique<StreamCompressor>(std::clamp(cores / 2, 1, 4), kLevel);
    }
    const int contents = d.newObject();
    const int page = d.newObject();
    d.pageObjects.push_back(page);
    d.queued.emplace_back(contents, page);
    // Measured before the move empties the string. The next page starts with room for this one and
    // an eighth more.
    const std::size_t reserve = d.content.size() + d.content.size() / 8;
    d.compressor->push(std::move(d.content));
    d.content = std::string();
    d.content.reserve(reserve);
    d.writePages(false);
}

bool PdfDocument::finish()
{
    Private &d = *m_d;
    if (d.finished)
        return !d.failed;
    // A document without pages gets one blank page. This has to come before `finished` is set, as
    // beginPage() does nothing after that.
    if (d.pageObjects.empty() && !d.inPage)
        beginPage();
    endPage();
    d.finished = true;
    // Waits for the pages still being compressed, so that `queued` is emptied before the fonts are
    // written.
    d.writePages(true);
    d.compressor.reset();

    for (std::size_t i = 0; i < d.fonts.size(); ++i) {
        if (d.fonts[i].anyUsed)
            d.writeFont(int(i), d.fonts[i]);
    }
    std::string s = "<< /Font <<";
    for (const auto &[index, object] : d.fontObjects) {
        // The name must be the font index, as drawGlyphs() wrote it after "/F" in the page
        // content.
        s += " /F";
        Int(s, index);
        s += ' ';
        Int(s, object);
        s += " 0 R";
    }
    s += " >> /ProcSet [/PDF /Text] >>";
    d.object(kResources, s);

    s = "<< /Type /Pages /Count ";
    Int(s, static_cast<long long>(d.pageObjects.size()));
    s += " /MediaBox [0 0 ";
    Number(s, d.page.width());
    s += ' ';
    Number(s, d.page.height());
    s += "] /Resources 4 0 R /Kids [";
    for (std::size_t i = 0; i < d.pageObjects.size(); ++i) {
        s += i % 10 ? " " : "\n";
        Int(s, d.pageObjects[i]);
        s += " 0 R";
    }
    s += "] >>";
    d.object(kPages, s);
    s = "<< /Type /Catalog /Pages 2 0 R";
    // Needs no escapes, since setLanguage() lets only ASCII letters, digits and hyphens through.
    if (!d.language.empty())
        s += " /Lang (" + d.language + ')';
    s += " >>";
    d.object(kCatalog, s);
    s = "<<";
    if (!d.title.isEmpty())
        s += " /Title " + TextString(d.title);
    if (!d.creator.isEmpty())
        s += " /Creator " + TextString(d.creator);
    if (!d.producer.isEmpty())
        s += " /Producer " + TextString(d.producer);
    if (d.created.isValid())
        s += " /CreationDate " + PdfDate(d.created);
    s += " >>";
    d.object(kInfo, s);

    // Read before the table is written, because startxref must give the position where "xref"
    // begins.
    const quint64 xref = d.written;
    s = "xref\n0 ";
    Int(s, static_cast<long long>(d.offsets.size()));
    s += "\n0000000000 65535 f \n";
    for (std::size_t n = 1; n < d.offsets.size(); ++n) {
        char line[21];
        // Entries must be exactly 20 bytes, since readers find them by multiplying: offset 1234
        // gives "0000001234 00000 n ", and the line feed completes it. The 21st byte of the buffer
        // is for the terminator, which is not copied.
        std::snprintf(line, sizeof line, "%010llu 00000 n \n", (unsigned long long)d.offsets[n]);
        s.append(line, 20);
    }
    s += "trailer\n<< /Size ";
    Int(s, static_cast<long long>(d.offsets.size()));
    s += " /Root 1 0 R /Info 3 0 R >>\nstartxref\n";
    Int(s, static_cast<long long>(xref));
    s += "\n%%EOF\n";
    d.write(s);
    return !d.failed;
}

int PdfDocument::pageCount() const
{
    // The open page is added separately, because it joins `pageObjects` only in endPage().
    return int(m_d->pageObjects.size()) + (m_d->inPage ? 1 : 0);
}

} // namespace corvane
