// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/PrintFaces.h"

#include "pdf/FontProgram.h"

namespace corvane {

namespace {

bool SameFace(const QRawFont &a, const QRawFont &b)
{
    // Size is not compared, so one face asked for at 10 and at 12 pixels gets one index.
    return a.familyName() == b.familyName() && a.styleName() == b.styleName() &&
           a.weight() == b.weight() && a.style() == b.style();
}

} // namespace

int PrintFaces::index(const QRawFont &face)
{
    for (std::size_t i = 0; i < m_faces.size(); ++i) {
        if (SameFace(m_faces[i], face))
            return int(i);
    }
    m_faces.push_back(face);
    // Grows in step with m_faces, so that one index serves both lists.
    m_embeddable.push_back(FontProgram::EmbeddingAllowed(face));
    return int(m_faces.size() - 1);
}

const QRawFont &PrintFaces::sized(int face, qreal size)
{
    for (const Sized &s : m_sized) {
        if (s.face == face && s.size == size)
            return s.font;
    }
    // Resizes a copy; the face in m_faces keeps the size it was added with.
    QRawFont font = m_faces[std::size_t(face)];
    font.setPixelSize(size);
    m_sized.push_back({face, size, font});
    return m_sized.back().font;
}

} // namespace corvane
