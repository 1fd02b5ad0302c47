#include "rows/RecordSearch.h"

#include "platform/AnsiCodec.h"
#include "rows/BrowseRows.h"
#include "store/Work.h"

#include <array>
#include <cstring>
#include <string_view>

namespace corvane {

namespace {

// For each byte, the first byte whose shown character folds to the same
// character; NUL for NUL, which no stored text holds.
struct Folding {
    std::array<unsigned char, 256> byte{};
    std::array<char16_t, 256> folded{};

    Folding()
    {
        std::string all(256, '\0');
        for (int b = 0; b < 256; ++b)
            all[std::size_t(b)] = char(b);
        const QString shown = FromAnsi(all);
        for (int b = 0; b < 256; ++b) {
            folded[std::size_t(b)] = shown[b].toCaseFolded().unicode();
            byte[std::size_t(b)] = static_cast<unsigned char>(b);
            for (int first = 0; first < b; ++first) {
                if (folded[std::size_t(first)] == folded[std::size_t(b)]) {
                    byte[std::size_t(b)] = static_cast<unsigned char>(first);
                    break;
                }
            }
        }
    }
};

const Folding &TheFolding()
{
    static const Folding folding;
    return folding;
}

void AppendFolded(std::string &out, const std::string &text)
{
    const Folding &folding = TheFolding();
    const std::size_t start = out.size();
    out.resize(start + text.size());
    char *to = out.data() + start;
    for (const char c : text)
        *to++ = char(folding.byte[static_cast<unsigned char>(c)]);
}

} // namespace

RecordSearch::Needle RecordSearch::Prepare(const QString &text)
{
    const Folding &folding = TheFolding();
    Needle needle;
    needle.folded.reserve(std::size_t(text.size()));
    for (const QChar c : text) {
        const char16_t wanted = c.toCaseFolded().unicode();
        int found = -1;
        // Byte 0 stands for the separators and no stored text holds it.
        for (int b = 1; b < 256 && found < 0; ++b) {
            if (folding.folded[std::size_t(b)] == wanted)
                found = folding.byte[std::size_t(b)];
        }
        if (found < 0)
            return Needle{};
        needle.folded.push_back(char(found));
    }
    needle.possible = !needle.folded.empty();
    return needle;
}

void RecordSearch::keep(std::int64_t position, const WorkRecord &record)
{
    const std::size_t offset = m_texts.size();
    AppendFolded(m_texts, record.field1);
    m_texts.push_back('\0');
    AppendFolded(m_texts, record.field2);
    m_texts.push_back('\0');
    AppendFolded(m_texts, record.notes);
    m_records[position] = Slice{offset, m_texts.size() - offset, record.catNr};
}

void RecordSearch::clear()
{
    m_texts.clear();
    m_texts.shrink_to_fit();
    m_records.clear();
    m_valid = false;
    m_work = nullptr;
}

bool RecordSearch::refresh(Work &work)
{
    if (m_valid && m_work == &work && m_changes == work.changes())
        return true;
    clear();
    const bool batch = work.beginBatch();
    const bool read =
        work.readRecords(Work::ReadOrder::Storage,
                         [this](std::int64_t position, const WorkRecord &r) { keep(position, r); });
    if (batch)
        work.endBatch();
    if (!read) {
        clear();
        return false;
    }
    m_work = &work;
    m_changes = work.changes();
    m_valid = true;
    return true;
}

void RecordSearch::follow(const Work &work, std::int64_t position, const WorkRecord *record)
{
    if (!m_valid || m_work != &work)
        return;
    // A changed record's old texts stay behind until the next full read.
    if (record == nullptr)
        m_records.erase(position);
    else
        keep(position, *record);
    m_changes = work.changes();
}

bool RecordSearch::holds(std::int64_t position, const Needle &needle) const
{
    if (!needle.possible)
        return false;
    const auto it = m_records.find(position);
    if (it == m_records.end())
        return false;
    const std::string_view texts(m_texts.data() + it->second.offset, it->second.size);
    return texts.find(needle.folded) != std::string_view::npos;
}

RecordSearch::Match RecordSearch::nextRow(const std::vector<BrowseRow> &rows, int current,
                                          bool fromCurrent, bool forward,
                                          const Needle &needle) const
{
    const int count = int(rows.size());
    if (count == 0 || !needle.possible)
        return {};
    const int start = current < 0 ? (forward ? 0 : count - 1)
                                  : (fromCurrent ? current : current + (forward ? 1 : -1));
    for (int step = 0; step < count; ++step) {
        const int at = start + (forward ? step : -step);
        const int row = (at % count + count) % count;
        if (holds(rows[std::size_t(row)].position, needle))
            return {row, at != row};
    }
    return {};
}

bool RecordSearch::heldOutside(std::uint8_t shown, const Needle &needle) const
{
    if (!needle.possible || shown == kCategoryAll)
        return false;
    for (const auto &[position, slice] : m_records) {
        if (slice.catNr == shown)
            continue;
        const std::string_view texts(m_texts.data() + slice.offset, slice.size);
        if (texts.find(needle.folded) != std::string_view::npos)
            return true;
    }
    return false;
}

} // namespace corvane
