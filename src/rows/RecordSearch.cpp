// SPDX-License-Identifier: GPL-3.0-or-later
#include "rows/RecordSearch.h"

#include "platform/AnsiCodec.h"
#include "platform/TextCodec.h"
#include "rows/BrowseRows.h"
#include "store/Work.h"

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

namespace corvane {

namespace {

// For each byte, the first byte whose shown character folds to the same
// character; NUL for NUL, which no stored text holds.
struct Folding {
    std::array<unsigned char, 256> byte{};
    std::array<char16_t, 256> folded{};

    explicit Folding(const TextCodec &codec)
    {
        std::string all(256, '\0');
        for (int b = 0; b < 256; ++b)
            all[std::size_t(b)] = char(b);
        const QString shown = codec.decode(all);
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

// Only for a single-byte code page.
const Folding &TheFolding(CodePage page)
{
    static std::array<std::unique_ptr<Folding>, 16> foldings;
    static std::array<std::once_flag, 16> built;
    const auto index = std::size_t(page);
    std::call_once(built[index], [&] { foldings[index].reset(new Folding(TextCodec::Of(page))); });
    return *foldings[index];
}

void AppendFolded(std::string &out, const std::string &text, const Folding &folding)
{
    const std::size_t start = out.size();
    out.resize(start + text.size());
    char *to = out.data() + start;
    for (const char c : text)
        *to++ = char(folding.byte[static_cast<unsigned char>(c)]);
}

} // namespace

RecordSearch::Needle RecordSearch::Prepare(const QString &text)
{
    Needle needle;
    needle.page = DatabaseCodePage();
    if (TextCodec::Of(needle.page).doubleByte()) {
        needle.foldedText = text.toCaseFolded();
        needle.possible = !text.isEmpty();
        return needle;
    }
    const Folding &folding = TheFolding(needle.page);
    needle.folded.reserve(std::size_t(text.size()));
    for (const QChar c : text) {
        const char16_t wanted = c.toCaseFolded().unicode();
        int found = -1;
        // Byte 0 stands for the separators and no stored text holds it.
        for (int b = 1; b < 256 && found < 0; ++b) {
            if (folding.folded[std::size_t(b)] == wanted)
                found = folding.byte[std::size_t(b)];
        }
        if (found < 0) {
            needle.folded.clear();
            return needle;
        }
        needle.folded.push_back(char(found));
    }
    needle.possible = !needle.folded.empty();
    return needle;
}

void RecordSearch::keep(std::int64_t position, const WorkRecord &record)
{
    const TextCodec &codec = TextCodec::Of(m_page);
    if (codec.doubleByte()) {
        const auto offset = std::size_t(m_shownTexts.size());
        for (const std::string *text : {&record.field1, &record.field2, &record.notes}) {
            if (text != &record.field1)
                m_shownTexts += QChar(0);
            m_shownTexts += codec.decode(*text).toCaseFolded();
        }
        m_records[position] =
            Slice{offset, std::size_t(m_shownTexts.size()) - offset, record.catNr};
        return;
    }
    const Folding &folding = TheFolding(m_page);
    const std::size_t offset = m_texts.size();
    AppendFolded(m_texts, record.field1, folding);
    m_texts.push_back('\0');
    AppendFolded(m_texts, record.field2, folding);
    m_texts.push_back('\0');
    AppendFolded(m_texts, record.notes, folding);
    m_records[position] = Slice{offset, m_texts.size() - offset, record.catNr};
}

void RecordSearch::clear()
{
    m_texts.clear();
    m_texts.shrink_to_fit();
    m_shownTexts.clear();
    m_shownTexts.squeeze();
    m_records.clear();
    m_valid = false;
    m_work = nullptr;
}

bool RecordSearch::refresh(Work &work)
{
    if (m_valid && m_work == &work && m_changes == work.changes() && m_page == DatabaseCodePage())
        return true;
    clear();
    m_page = DatabaseCodePage();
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
    if (!m_valid || m_work != &work || m_page != DatabaseCodePage())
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
    if (!needle.possible || needle.page != m_page)
        return false;
    const auto it = m_records.find(position);
    return it != m_records.end() && sliceHolds(it->second, needle);
}

// A double-byte code page keeps its texts decoded; the others as folded bytes.
bool RecordSearch::sliceHolds(const Slice &slice, const Needle &needle) const
{
    if (!needle.foldedText.isEmpty()) {
        const QStringView texts =
            QStringView(m_shownTexts).mid(qsizetype(slice.offset), qsizetype(slice.size));
        return texts.contains(needle.foldedText);
    }
    const std::string_view texts(m_texts.data() + slice.offset, slice.size);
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
    if (!needle.possible || needle.page != m_page || shown == kCategoryAll)
        return false;
    for (const auto &[position, slice] : m_records) {
        if (slice.catNr != shown && sliceHolds(slice, needle))
            return true;
    }
    return false;
}

} // namespace corvane
