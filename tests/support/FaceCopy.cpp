// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FaceCopy.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <QtEndian>

#include <algorithm>

namespace corvane::test {

namespace {

// Builds a font file in memory from the tables of a loaded face, and registers one such font with
// the application. FaceCopy fetches the source tables, changes OS/2, rebuilds name and, when
// characters are given, cmap, then writes the table directory and the padded tables. The outline
// tables go over unchanged, so glyph numbers looked up in the source face still fit the copy.
// Numbers are written high byte first, as font files need.
void Put16(QByteArray &out, quint32 v)
{
    out += char(v >> 8);
    out += char(v);
}

void Put32(QByteArray &out, quint32 v)
{
    Put16(out, v >> 16);
    Put16(out, v & 0xffff);
}

QByteArray NameTable(const QString &family)
{
    QString postScript = family;
    postScript.remove(u' ');
    const QString names[] = {family, QStringLiteral("Regular"), family, postScript};
    const quint32 ids[] = {1, 2, 4, 6};
    QByteArray strings;
    QByteArray out;
    Put16(out, 0);
    Put16(out, 4);
    // The strings start after the 6-byte header and four 12-byte records, at byte 54. Record
    // offsets count from there in bytes: "Corvane Locked" takes 28, so "Regular" is at 28 and the
    // next string at 42.
    Put16(out, 6 + 12 * 4);
    for (int i = 0; i < 4; ++i) {
        QByteArray utf16;
        for (QChar c : names[i])
            Put16(utf16, c.unicode());
        Put16(out, 3);
        Put16(out, 1);
        Put16(out, 0x409);
        Put16(out, ids[i]);
        Put16(out, quint32(utf16.size()));
        Put16(out, quint32(strings.size()));
        strings += utf16;
    }
    return out + strings;
}

QByteArray CmapTable(const QRawFont &face, std::vector<std::pair<char32_t, char32_t>> chars)
{
    // A format 12 cmap needs its groups in ascending character order. chars is a by-value copy, so
    // the caller's list keeps its own order.
    std::sort(chars.begin(), chars.end());
    QByteArray groups;
    for (const auto &[c, from] : chars) {
        const QList<quint32> glyphs = face.glyphIndexesForString(QString::fromUcs4(&from, 1));
        Put32(groups, c);
        Put32(groups, c);
        // An empty lookup falls back to glyph 0, the missing glyph.
        Put32(groups, glyphs.value(0));
    }
    QByteArray out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 3);
    Put16(out, 10);
    Put32(out, 12);
    Put16(out, 12);
    Put16(out, 0);
    Put32(out, quint32(16 + groups.size()));
    Put32(out, 0);
    Put32(out, quint32(chars.size()));
    return out + groups;
}

} // namespace

QByteArray FaceCopy(const QRawFont &face, const QString &family, quint16 fsType,
                    const std::vector<std::pair<char32_t, char32_t>> &chars)
{
    const bool cff = face.fontTable("glyf").isEmpty();
    // The directory must ascend by tag, compared as bytes, so capitals come before small letters.
    const std::vector<const char *> tags =
        cff ? std::vector<const char *>{"CFF ", "OS/2", "cmap", "head", "hhea",
                                        "hmtx", "maxp", "name", "post"}
            : std::vector<const char *>{"OS/2", "cmap", "cvt ", "fpgm", "glyf", "head", "hhea",
                                        "hmtx", "loca", "maxp", "name", "post", "prep"};
    std::vector<std::pair<const char *, QByteArray>> tables;
    for (const char *tag : tags) {
        QByteArray data = face.fontTable(tag);
        // fsType fills bytes 8 and 9, hence the size of at least 10.
        if (qstrcmp(tag, "OS/2") == 0 && data.size() >= 10)
            qToBigEndian(fsType, data.data() + 8);
        else if (qstrcmp(tag, "name") == 0)
            data = NameTable(family);
        else if (qstrcmp(tag, "cmap") == 0 && !chars.empty())
            data = CmapTable(face, chars);
        if (!data.isEmpty())
            tables.emplace_back(tag, data);
    }
    const quint32 count = quint32(tables.size());
    QByteArray out;
    Put32(out, cff ? 0x4F54544F : 0x00010000);
    quint32 power = 1, log2 = 0;
    // Thirteen tables give power 8 and log2 3, so 128, 3 and 80 follow the count.
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    Put16(out, count);
    Put16(out, power * 16);
    Put16(out, log2);
    Put16(out, (count - power) * 16);
    quint32 at = 12 + 16 * count;
    QByteArray data;
    for (const auto &[tag, table] : tables) {
        out.append(tag, 4);
        quint32 sum = 0;
        for (qsizetype i = 0; i < table.size(); i += 4) {
            quint32 word = 0;
            // Bytes past the end count as zero, matching the padding added below.
            for (int k = 0; k < 4; ++k)
                word = word << 8 | (i + k < table.size() ? quint8(table[i + k]) : 0u);
            sum += word;
        }
        Put32(out, sum);
        Put32(out, at + quint32(data.size()));
        Put32(out, quint32(table.size()));
        data += table;
        // A table of 10 bytes gets 2 more, one of 8 none; the length written above leaves the
        // padding out.
        data.append((4 - table.size() % 4) % 4, '\0');
    }
    return out + data;
}

int AddLockedFace()
{
    const QRawFont dejaVu = QRawFont::fromFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    std::vector<std::pair<char32_t, char32_t>> chars;
    for (char32_t c = 0x20; c < 0x7f; ++c)
        chars.emplace_back(c, c);
    chars.emplace_back(0xE000, U'Z');
    const int id = QFontDatabase::addApplicationFontFromData(
        FaceCopy(dejaVu, QLatin1String(kLockedFamily), 0x0002, chars));
    // A font that loads under a different family name counts as a failure too.
    if (id < 0 ||
        QFontDatabase::applicationFontFamilies(id) != QStringList{QLatin1String(kLockedFamily)})
        return -1;
    return id;
}

} // namespace corvane::test
