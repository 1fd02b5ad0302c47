// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QRawFont>
#include <QString>

#include <utility>
#include <vector>

namespace corvane::test {

// A font file of an installed face's outlines under another family name and
// with another OS/2 fsType, for licences no installed face has. With chars
// given, its cmap holds only those: each a pair of the character and the
// character of the face whose glyph it takes.
QByteArray FaceCopy(const QRawFont &face, const QString &family, quint16 fsType,
                    const std::vector<std::pair<char32_t, char32_t>> &chars = {});

// "Corvane Locked": DejaVu Sans's printable ASCII under a licence that
// forbids embedding, plus U+E000 drawn as a Z, which no installed face
// has. Added to the application's faces: its id, or -1.
inline const char kLockedFamily[] = "Corvane Locked";
int AddLockedFace();

} // namespace corvane::test
