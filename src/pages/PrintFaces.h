// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRawFont>

#include <deque>
#include <vector>

namespace corvane {

// The font faces a print draws with, each once: the list font's own faces
// and whatever the system falls back on for characters they lack. A face is
// kept at no size in particular; each run says its size.
class PrintFaces {
public:
    // The face's place in the list, added when it is new.
    int index(const QRawFont &face);
    const std::vector<QRawFont> &all() const { return m_faces; }
    // The face at a pixel size, made once for each size asked.
    const QRawFont &sized(int face, qreal size);
    // Whether the face's licence lets a PDF file embed it.
    bool embeddable(int face) const { return m_embeddable[std::size_t(face)]; }

private:
    struct Sized {
        int face;
        qreal size;
        QRawFont font;
    };
    std::vector<QRawFont> m_faces;
    std::vector<bool> m_embeddable;
    std::deque<Sized> m_sized; // kept in place: callers hold references
};

} // namespace corvane
