// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/PrintRecord.h"

#include "platform/TextCodec.h"
#include "store/WorkRecord.h"

#include <cstring>

namespace corvane {

// Packs a record's three texts into one buffer and cuts them out again on request. Two byte
// offsets mark where the second and third text start, and the buffer's end closes the last.
// Whether m_page is set decides how decoded() reads the bytes, so each constructor must fill the
// buffer to match.
PrintRecord::PrintRecord(const QString &field1, const QString &field2, const QString &notes)
{
    const auto append = [this](const QString &text) {
        m_bytes.append(reinterpret_cast<const char *>(text.utf16()),
                       std::size_t(text.size()) * sizeof(char16_t));
        return std::uint32_t(m_bytes.size());
    };
    m_bytes.reserve(std::size_t(field1.size() + field2.size() + notes.size()) * sizeof(char16_t));
    // The end of one text is the start of the next: "ab" and "c" give the offsets 4 and 6.
    m_field2 = append(field1);
    m_notes = append(field2);
    append(notes);
}

PrintRecord::PrintRecord(const WorkRecord &record, CodePage page) : m_page(page)
{
    m_bytes.reserve(record.field1.size() + record.field2.size() + record.notes.size());
    m_bytes += record.field1;
    m_field2 = std::uint32_t(m_bytes.size());
    m_bytes += record.field2;
    m_notes = std::uint32_t(m_bytes.size());
    m_bytes += record.notes;
}

QString PrintRecord::field1() const
{
    return decoded(0, m_field2);
}

QString PrintRecord::field2() const
{
    return decoded(m_field2, m_notes);
}

QString PrintRecord::notes() const
{
    return decoded(m_notes, m_bytes.size());
}

QString PrintRecord::decoded(std::size_t from, std::size_t to) const
{
    const std::string_view bytes = std::string_view(m_bytes).substr(from, to - from);
    if (m_page)
        return TextCodec::Of(*m_page).decode(bytes);
    QString text(qsizetype(bytes.size() / sizeof(char16_t)), Qt::Uninitialized);
    // Copied, as the bytes need not be aligned for UTF-16 units.
    std::memcpy(text.data(), bytes.data(), std::size_t(text.size()) * sizeof(char16_t));
    return text;
}

} // namespace corvane
