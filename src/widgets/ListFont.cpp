// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ListFont.h"

#include "widgets/DesktopFont.h"

#include <QFontDatabase>

#include "platform/AnsiCodec.h"

#include <algorithm>

namespace corvane {

namespace {

// Qt takes weights from 1 to 1000 on the same scale (400 normal, 700 bold);
// 0 means "don't care" in the settings and stands for normal.
QFont::Weight ToQtWeight(int weight)
{
    if (weight == 0)
        return QFont::Normal;
    return static_cast<QFont::Weight>(std::clamp(weight, 1, 1000));
}

} // namespace

QFont ListFont(const std::string &face, int pointSize, int style)
{
    QFont font;
    const std::string::size_type end = face.find_last_not_of(' ');
    if (end != std::string::npos)
        font.setFamily(FromAnsi(face.substr(0, end + 1)));
    if (pointSize > 0)
        font.setPointSize(pointSize);
    font.setWeight(ToQtWeight(style & kListFontWeightMask));
    font.setItalic((style & kListFontItalic) != 0);
    font.setUnderline((style & kListFontUnderline) != 0);
    font.setStrikeOut((style & kListFontStrikeOut) != 0);
    return font;
}

QFont ShownListFont(const std::string &face, int pointSize, int style)
{
    QFont font = ListFont(face, pointSize, style);
    // The choice stays the user's; shown, a typeface that this machine lacks
    // is the desktop's own rather than whatever font matching comes up with.
    if (!QFontDatabase::hasFamily(font.family()))
        font.setFamily(FallbackFamily());
    return font;
}

QFont ShownListFont(const ProgramSettings &settings)
{
    return ShownListFont(settings.listFontFace, settings.listFontSize, settings.listFontStyle);
}

int ListFontStyle(const QFont &font)
{
    int style = std::clamp(static_cast<int>(font.weight()), 1, 1000);
    if (font.italic())
        style |= kListFontItalic;
    if (font.underline())
        style |= kListFontUnderline;
    if (font.strikeOut())
        style |= kListFontStrikeOut;
    return style;
}

} // namespace corvane
