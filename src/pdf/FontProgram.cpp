// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/FontProgram.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// Reads of a table that give 0 past its end: a short table then fails the
// checks below instead of being read outside its buffer.
quint32 U8(const QByteArray &t, qsizetype at)
{
    return at >= 0 && at < t.size() ? quint8(t[at]) : 0u;
}
quint32 U16(const QByteArray &t, qsizetype at)
{
    return U8(t, at) << 8 | U8(t, at + 1);
}
int S16(const QByteArray &t, qsizetype at)
{
    return qint16(quint16(U16(t, at)));
}
quint32 U32(const QByteArray &t, qsizetype at)
{
    return U16(t, at) << 16 | U16(t, at + 2);
}

void Put32(QByteArray &out, qsizetype at, quint32 v)
{
    out[at] = char(v >> 24);
    out[at + 1] = char(v >> 16);
    out[at + 2] = char(v >> 8);
    out[at + 3] = char(v);
}

quint32 CheckSum(const char *data, qsizetype size)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < size; i += 4) {
        quint32 word = 0;
        for (int k = 0; k < 4; ++k)
            word = word << 8 | (i + k < size ? quint8(data[i + k]) : 0u);
        sum += word;
    }
    return sum;
}

// What a PDF name may hold without escapes: printable ASCII less the
// delimiters.
QByteArray SanitizedName(const QByteArray &name)
{
    QByteArray out;
    for (char c : name) {
        if (c > 32 && c < 127 && !QByteArray("()<>[]{}/%#").contains(c))
            out += c;
    }
    return out.left(127);
}

// The PostScript name (name ID 6), Windows Unicode first, then Mac Roman.
QByteArray PostScriptName(const QByteArray &name)
{
    const quint32 count = U16(name, 2);
    const quint32 strings = U16(name, 4);
    QByteArray mac;
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype rec = 6 + 12 * qsizetype(i);
        if (rec + 12 > name.size() || U16(name, rec + 6) != 6)
            continue;
        const quint32 platform = U16(name, rec);
        const qsizetype length = U16(name, rec + 8);
        const qsizetype at = qsizetype(strings) + U16(name, rec + 10);
        if (at + length > name.size())
            continue;
        const QByteArray raw = name.mid(at, length);
        if (platform == 3 || platform == 0) {
            QByteArray ascii;
            for (qsizetype k = 0; k + 1 < raw.size(); k += 2)
                ascii += raw[k] == 0 ? raw[k + 1] : '?';
            const QByteArray clean = SanitizedName(ascii);
            if (!clean.isEmpty())
                return clean;
        } else if (platform == 1 && mac.isEmpty()) {
            mac = SanitizedName(raw);
        }
    }
    return mac;
}

// A CFF INDEX at `at`: the start and end of its first item, and where the
// INDEX ends. False when it runs past the table.
bool CffIndex(const QByteArray &cff, qsizetype at, qsizetype *first, qsizetype *firstEnd,
              qsizetype *end)
{
    const quint32 count = U16(cff, at);
    if (at + 2 > cff.size())
        return false;
    if (count == 0) {
        *first = *firstEnd = *end = at + 2;
        return true;
    }
    const int offSize = int(U8(cff, at + 2));
    if (offSize < 1 || offSize > 4)
        return false;
    auto offset = [&](quint32 i) {
        quint32 v = 0;
        for (int k = 0; k < offSize; ++k)
            v = v << 8 | U8(cff, at + 3 + qsizetype(i) * offSize + k);
        return qsizetype(v);
    };
    const qsizetype data = at + 3 + qsizetype(count + 1) * offSize - 1;
    *first = data + offset(0);
    *firstEnd = data + offset(1);
    *end = data + offset(count);
    return *first <= *firstEnd && *firstEnd <= *end && *end <= cff.size();
}

// Whether the first top DICT holds ROS, the mark of a CID-keyed font. Its
// glyphs would need the charset to turn indexes into CIDs.
bool CffIsCidKeyed(const QByteArray &cff, bool *ok)
{
    qsizetype first, firstEnd, end;
    *ok = false;
    if (!CffIndex(cff, qsizetype(U8(cff, 2)), &first, &firstEnd, &end)) // names
        return false;
    if (!CffIndex(cff, end, &first, &firstEnd, &end)) // top DICTs
        return false;
    *ok = first < firstEnd;
    for (qsizetype p = first; p < firstEnd;) {
        const quint32 b = U8(cff, p);
        if (b == 12) {
            if (U8(cff, p + 1) == 30)
                return true;
            p += 2;
        } else if (b <= 21) {
            ++p;
        } else if (b == 28) {
            p += 3;
        } else if (b == 29) {
            p += 5;
        } else if (b == 30) {
            ++p;
            while (p < firstEnd && (U8(cff, p) & 0x0f) != 0x0f && (U8(cff, p) & 0xf0) != 0xf0)
                ++p;
            ++p;
        } else if (b >= 247 && b <= 254) {
            p += 2;
        } else {
            ++p;
        }
    }
    return false;
}

} // namespace

FontProgram FontProgram::fromRawFont(const QRawFont &font)
{
    FontProgram p;
    if (!font.isValid())
        return p;
    const QByteArray head = font.fontTable("head");
    const QByteArray hhea = font.fontTable("hhea");
    const QByteArray maxp = font.fontTable("maxp");
    const QByteArray hmtx = font.fontTable("hmtx");
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || U32(head, 12) != 0x5F0F3CF5)
        return p;
    const int unitsPerEm = int(U16(head, 18));
    const int glyphs = int(U16(maxp, 4));
    const int longMetrics = int(U16(hhea, 34));
    if (unitsPerEm < 16 || unitsPerEm > 16384 || glyphs < 1 || longMetrics < 1 ||
        longMetrics > glyphs || hmtx.size() < 4 * longMetrics)
        return p;

    Outlines outlines = Outlines::None;
    const QByteArray glyf = font.fontTable("glyf");
    if (!glyf.isEmpty()) {
        const QByteArray loca = font.fontTable("loca");
        const int entry = S16(head, 50) == 0 ? 2 : 4;
        if (loca.size() >= qsizetype(glyphs + 1) * entry)
            outlines = Outlines::TrueType;
    } else {
        const QByteArray cff = font.fontTable("CFF ");
        bool ok = false;
        if (!CffIsCidKeyed(cff, &ok) && ok)
            outlines = Outlines::Cff;
    }
    if (outlines == Outlines::None)
        return p;

    p.m_font = font;
    p.m_outlines = outlines;
    p.m_glyphCount = glyphs;
    p.m_unitsPerEm = unitsPerEm;
    p.m_advances.resize(std::size_t(longMetrics));
    for (int i = 0; i < longMetrics; ++i)
        p.m_advances[std::size_t(i)] = quint16(U16(hmtx, 4 * i));

    auto scaled = [unitsPerEm](int v) { return int(std::lround(v * 1000.0 / unitsPerEm)); };
    const QByteArray os2 = font.fontTable("OS/2");
    const QByteArray post = font.fontTable("post");
    for (int i = 0; i < 4; ++i)
        p.m_bbox[i] = scaled(S16(head, 36 + 2 * i));
    p.m_ascent = scaled(S16(hhea, 4));
    p.m_descent = scaled(S16(hhea, 6));
    if (p.m_ascent == 0 && p.m_descent == 0) {
        p.m_ascent = p.m_bbox[3];
        p.m_descent = p.m_bbox[1];
    }
    // Older OS/2 tables have no cap height; Qt then measures the H, here at
    // a pixel a font unit so that hinting does not round it.
    QRawFont units = font;
    units.setPixelSize(unitsPerEm);
    p.m_capHeight = os2.size() >= 90 && U16(os2, 0) >= 2 && S16(os2, 88) > 0
                        ? scaled(S16(os2, 88))
                        : scaled(int(std::lround(units.capHeight())));
    if (p.m_capHeight <= 0)
        p.m_capHeight = p.m_ascent;
    p.m_italicAngle = post.size() >= 16 ? qint32(U32(post, 4)) / 65536.0 : 0.0;
    const int weight = os2.size() >= 6 ? int(U16(os2, 4)) : 400;
    // No face records its stem width; this is the usual guess from the weight.
    p.m_stemV = 10 + 220 * std::clamp(weight - 50, 0, 900) / 900;

    // Symbolic: the glyphs are reached by index, not through a Latin encoding.
    int flags = 4;
    if (post.size() >= 16 && U32(post, 12) != 0)
        flags |= 1;
    const int familyClass = os2.size() >= 32 ? int(U8(os2, 30)) : 0;
    if (familyClass >= 1 && familyClass <= 7)
        flags |= 2;
    if (familyClass == 10)
        flags |= 8;
    if (p.m_italicAngle != 0 || (U16(head, 44) & 2))
        flags |= 64;
    p.m_flags = flags;

    p.m_postScriptName = PostScriptName(font.fontTable("name"));
    if (p.m_postScriptName.isEmpty())
        p.m_postScriptName = SanitizedName(font.familyName().toLatin1());
    if (p.m_postScriptName.isEmpty())
        p.m_postScriptName = "Font";
    return p;
}

qreal FontProgram::advance(quint32 glyph) const
{
    if (m_advances.empty())
        return 0;
    const std::size_t i = std::min<std::size_t>(glyph, m_advances.size() - 1);
    return m_advances[i] * 1000.0 / m_unitsPerEm;
}

QByteArray FontProgram::file() const
{
    if (m_outlines == Outlines::Cff)
        return m_font.fontTable("CFF ");
    if (m_outlines != Outlines::TrueType)
        return {};

    // What a renderer of TrueType outlines reads, in the tag order a table
    // directory needs.
    static const char *const tags[] = {"OS/2", "cmap", "cvt ", "fpgm", "glyf", "head", "hhea",
                                       "hmtx", "loca", "maxp", "name", "post", "prep"};
    std::vector<std::pair<const char *, QByteArray>> tables;
    for (const char *tag : tags) {
        QByteArray data = m_font.fontTable(tag);
        if (!data.isEmpty())
            tables.emplace_back(tag, std::move(data));
    }
    const int count = int(tables.size());
    int power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray out(12 + 16 * count, '\0');
    Put32(out, 0, 0x00010000);
    Put32(out, 4, quint32(count) << 16 | quint32(power * 16));
    Put32(out, 8, quint32(log2) << 16 | quint32((count - power) * 16));
    qsizetype headAt = -1;
    for (int i = 0; i < count; ++i) {
        auto &[tag, data] = tables[std::size_t(i)];
        if (qstrcmp(tag, "head") == 0) {
            headAt = out.size();
            Put32(data, 8, 0); // the whole file's sum goes here once it is known
        }
        const qsizetype dir = 12 + 16 * i;
        for (int k = 0; k < 4; ++k)
            out[dir + k] = tag[k];
        Put32(out, dir + 4, CheckSum(data.constData(), data.size()));
        Put32(out, dir + 8, quint32(out.size()));
        Put32(out, dir + 12, quint32(data.size()));
        out += data;
        out.append((4 - data.size() % 4) % 4, '\0');
    }
    if (headAt >= 0)
        Put32(out, headAt + 8, 0xB1B0AFBAu - CheckSum(out.constData(), out.size()));
    return out;
}

} // namespace corvane
