// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/FontProgram.h"

#include <hb-subset.h>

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

// What the first top DICT says: whether it holds ROS, the mark of a
// CID-keyed font, and where its charset is. Operands are read as integers;
// a real number stands as 0, as no operator read here takes one.
struct TopDict {
    bool ok = false;
    bool cidKeyed = false;
    qsizetype charset = 0;
};

TopDict CffTopDict(const QByteArray &cff)
{
    TopDict top;
    qsizetype first, firstEnd, end;
    if (!CffIndex(cff, qsizetype(U8(cff, 2)), &first, &firstEnd, &end)) // names
        return top;
    if (!CffIndex(cff, end, &first, &firstEnd, &end)) // top DICTs
        return top;
    top.ok = first < firstEnd;
    long long operand = 0;
    for (qsizetype p = first; p < firstEnd;) {
        const quint32 b = U8(cff, p);
        if (b == 12) {
            if (U8(cff, p + 1) == 30)
                top.cidKeyed = true;
            p += 2;
        } else if (b <= 21) {
            if (b == 15)
                top.charset = qsizetype(operand);
            ++p;
        } else if (b == 28) {
            operand = qint16(quint16(U16(cff, p + 1)));
            p += 3;
        } else if (b == 29) {
            operand = qint32(U32(cff, p + 1));
            p += 5;
        } else if (b == 30) {
            ++p;
            while (p < firstEnd && (U8(cff, p) & 0x0f) != 0x0f && (U8(cff, p) & 0xf0) != 0xf0)
                ++p;
            ++p;
            operand = 0;
        } else if (b >= 32 && b <= 246) {
            operand = int(b) - 139;
            ++p;
        } else if (b >= 247 && b <= 250) {
            operand = (int(b) - 247) * 256 + int(U8(cff, p + 1)) + 108;
            p += 2;
        } else if (b >= 251 && b <= 254) {
            operand = -(int(b) - 251) * 256 - int(U8(cff, p + 1)) - 108;
            p += 2;
        } else {
            ++p;
        }
    }
    return top;
}

// The CID of each glyph from a CID-keyed font's charset (glyph 0 is CID 0).
// Empty when the charset runs past the table or is a predefined one, which
// a CID-keyed font cannot have.
std::vector<quint16> CffCids(const QByteArray &cff, qsizetype at, int glyphs)
{
    std::vector<quint16> cids;
    if (at <= 2 || at >= cff.size())
        return cids;
    cids.reserve(std::size_t(glyphs));
    cids.push_back(0);
    const quint32 format = U8(cff, at);
    qsizetype p = at + 1;
    while (int(cids.size()) < glyphs) {
        if (p + 2 > cff.size())
            return {};
        if (format == 0) {
            cids.push_back(quint16(U16(cff, p)));
            p += 2;
            continue;
        }
        if (format != 1 && format != 2)
            return {};
        const quint32 firstCid = U16(cff, p);
        const quint32 left = format == 1 ? U8(cff, p + 2) : U16(cff, p + 2);
        p += format == 1 ? 3 : 4;
        if (p > cff.size())
            return {};
        for (quint32 k = 0; k <= left && int(cids.size()) < glyphs; ++k)
            cids.push_back(quint16(firstCid + k));
    }
    return cids;
}

// The font file of the tables given, in the tag order a table directory
// needs. `version` is 0x00010000 for TrueType outlines, 'OTTO' for CFF.
QByteArray Sfnt(quint32 version, std::vector<std::pair<const char *, QByteArray>> tables)
{
    const int count = int(tables.size());
    int power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray out(12 + 16 * count, '\0');
    Put32(out, 0, version);
    Put32(out, 4, quint32(count) << 16 | quint32(power * 16));
    Put32(out, 8, quint32(log2) << 16 | quint32((count - power) * 16));
    qsizetype headAt = -1;
    for (int i = 0; i < count; ++i) {
        auto &[tag, data] = tables[std::size_t(i)];
        if (qstrcmp(tag, "head") == 0 && data.size() >= 12) {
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

// What a renderer of each kind of outlines reads, in tag order. Layout
// tables stay out: the glyphs are chosen already, and the subsetter would
// otherwise keep every glyph a substitution can reach from them.
const std::vector<const char *> &TablesOf(FontProgram::Outlines outlines)
{
    static const std::vector<const char *> trueType = {"OS/2", "cmap", "cvt ", "fpgm", "glyf",
                                                       "head", "hhea", "hmtx", "loca", "maxp",
                                                       "name", "post", "prep"};
    static const std::vector<const char *> cff = {"CFF ", "OS/2", "cmap", "head", "hhea",
                                                  "hmtx", "maxp", "name", "post"};
    return outlines == FontProgram::Outlines::TrueType ? trueType : cff;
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
        const TopDict top = CffTopDict(cff);
        if (top.ok && top.cidKeyed) {
            p.m_cids = CffCids(cff, top.charset, glyphs);
            if (int(p.m_cids.size()) == glyphs)
                outlines = Outlines::Cff;
        } else if (top.ok) {
            outlines = Outlines::Cff;
        }
    }
    if (outlines == Outlines::None) {
        p.m_cids.clear();
        return p;
    }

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

    p.m_fsType = os2.size() >= 10 ? quint16(U16(os2, 8)) : 0;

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

bool FontProgram::LicenceAllows(quint16 fsType)
{
    // Restricted licence alone, or bitmaps only: no outlines may go in. With
    // other usage bits beside it the least restrictive one holds.
    return (fsType & 0x000f) != 0x0002 && (fsType & 0x0200) == 0;
}

bool FontProgram::EmbeddingAllowed(const QRawFont &font)
{
    const QByteArray os2 = font.fontTable("OS/2");
    return LicenceAllows(os2.size() >= 10 ? quint16(U16(os2, 8)) : 0);
}

quint16 FontProgram::cid(quint32 glyph) const
{
    if (m_cids.empty())
        return quint16(glyph);
    return glyph < m_cids.size() ? m_cids[glyph] : 0;
}

QByteArray FontProgram::file(const std::vector<quint8> *used) const
{
    if (m_outlines == Outlines::None)
        return {};
    std::vector<std::pair<const char *, QByteArray>> tables;
    for (const char *tag : TablesOf(m_outlines)) {
        QByteArray data = m_font.fontTable(tag);
        if (!data.isEmpty())
            tables.emplace_back(tag, std::move(data));
    }
    const bool cff = m_outlines == Outlines::Cff;
    if (!used || !subsettingAllowed()) {
        if (cff)
            return tables.front().second;
        return Sfnt(0x00010000, std::move(tables));
    }

    const QByteArray cffTable = cff ? tables.front().second : QByteArray();
    const QByteArray whole = Sfnt(cff ? 0x4F54544F : 0x00010000, std::move(tables));
    hb_blob_t *blob = hb_blob_create(whole.constData(), unsigned(whole.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t *face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    QByteArray out;
    if (hb_subset_input_t *input = hb_subset_input_create_or_fail()) {
        hb_set_t *glyphs = hb_subset_input_glyph_set(input);
        for (std::size_t g = 0; g < used->size(); ++g) {
            if ((*used)[g])
                hb_set_add(glyphs, hb_codepoint_t(g));
        }
        // The pages name glyphs by their index in the whole face, so the
        // subset keeps each where it was; the gaps cost a few bytes a glyph,
        // but in a CFF up to half the subset. A CID-keyed one need not: its
        // charset keeps each glyph's CID, and the pages name glyphs by CID.
        if (!cidKeyed())
            hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
        if (hb_face_t *subset = hb_subset_or_fail(face, input)) {
            hb_blob_t *data = cff ? hb_face_reference_table(subset, HB_TAG('C', 'F', 'F', ' '))
                                  : hb_face_reference_blob(subset);
            unsigned length = 0;
            const char *bytes = hb_blob_get_data(data, &length);
            out = QByteArray(bytes, qsizetype(length));
            hb_blob_destroy(data);
            hb_face_destroy(subset);
        }
        hb_subset_input_destroy(input);
    }
    hb_face_destroy(face);
    // A face the subsetter refuses still goes in, whole.
    if (out.isEmpty())
        return cff ? cffTable : whole;
    return out;
}

} // namespace corvane
