#pragma once

#include <QFont>

#include <string>

namespace corvane {

// The list font as the settings keep it: a typeface (Windows-1252 bytes,
// possibly blank-padded), a point size and a style word holding the weight
// in its low 11 bits plus 4096 italic, 8192 underline, 16384 strike-out.
inline constexpr int kListFontWeightMask = 2047;
inline constexpr int kListFontItalic = 4096;
inline constexpr int kListFontUnderline = 8192;
inline constexpr int kListFontStrikeOut = 16384;

inline constexpr int kListFontDefaultSize = 9;
inline constexpr int kListFontDefaultStyle = 400;
// The largest size the font dialog lets one enter.
inline constexpr int kListFontMaxSize = 512;

// Sizes and style words a list can be shown in. 0 is the desktop's size, or
// normal weight; it is also what text that is no number reads as.
bool IsListFontSize(int pointSize);
bool IsListFontStyle(int style);

QFont ListFont(const std::string &face, int pointSize, int style);
// The same as the windows show it: where the typeface is not installed, the
// desktop's font in its place.
QFont ShownListFont(const std::string &face, int pointSize, int style);
int ListFontStyle(const QFont &font);

} // namespace corvane
