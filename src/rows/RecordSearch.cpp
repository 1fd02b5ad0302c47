// SPDX-License-Identifier: GPL-3.0-or-later
#include "rows/RecordSearch.h"

#include "platform/AnsiCodec.h"
#include "platform/TextCodec.h"
#include "rows/BrowseRows.h"
#include "store/Work.h"

#include <algorithm>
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
    // Two bytes with the same entry here match without regard to case. Where "A" is 0x41 and "a"
    // is 0x61, both have the entry 0x41.
    std::array<unsigned char, 256> byte{};
    std::array<char16_t, 256> folded{};

    explicit Folding(const TextCodec &codec)
    {
        std::string all(256, '\0');
        for (int b = 0; b < 256; ++b)
            all[std::size_t(b)] = char(b);
        // Character b of the result is taken for byte b, which holds only where each byte decodes
        // to one character.
        const QString shown = codec.decode(all);
        for (int b = 0; b < 256; ++b) {
            folded[std::size_t(b)] = shown[b].toCaseFolded().unicode();
            byte[std::size_t(b)] = static_cast<unsigned char>(b);
            // Only lower bytes are looked at, as their folded characters are already filled in. A
            // byte with no match among them keeps its own value.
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
    // Each table is built at its page's first use, once even when several threads ask together,
    // and then stays, so a Matcher may keep a pointer into it. The page's number must be below the
    // arrays' size of 16.
    std::call_once(built[index], [&] { foldings[index].reset(new Folding(TextCodec::Of(page))); });
    return *foldings[index];
}

// A text compared with the needle's folded bytes, skipping ahead by the
// last byte compared (Horspool), or for a double-byte code page decoded.
class Matcher {
public:
    // The needle is kept by reference and must outlive the matcher.
    explicit Matcher(const RecordSearch::Needle &needle)
        : m_needle(needle), m_codec(TextCodec::Of(needle.page))
    {
        // m_fold stays null here, which is how in() knows to decode the text instead.
        if (m_codec.doubleByte())
            return;
        m_fold = &TheFolding(needle.page).byte;
        const std::size_t size = needle.folded.size();
        m_skip.fill(size);
        for (int b = 0; b < 256; ++b) {
            const char folded = char((*m_fold)[std::size_t(b)]);
            // The last byte of the needle is left out, or its skip would be 0 and the search would
            // stand still. A later place overwrites an earlier one, so the shortest skip wins: for
            // "ABC", A skips 2, B skips 1, and C and all others skip 3.
            for (std::size_t i = 0; i + 1 < size; ++i) {
                if (needle.folded[i] == folded)
                    m_skip[std::size_t(b)] = size - 1 - i;
            }
        }
    }

    bool holds(std::string_view field1, std::string_view field2, std::string_view notes) const
    {
        return in(field1) || in(field2) || in(notes);
    }

private:
    bool in(std::string_view text) const
    {
        if (m_fold == nullptr)
            return m_codec.decode(text).toCaseFolded().contains(m_needle.foldedText);
        const std::string &needle = m_needle.folded;
        const std::size_t size = needle.size();
        const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
        // The end is the place in the text under the needle's last byte. Looking for "ABC" in
        // "XABABC", it starts at 2 on B, skips 1 to A, then 2 to C at 5, where all three bytes
        // match. For an empty needle it wraps to the largest number, so nothing is found.
        for (std::size_t end = size - 1; end < text.size(); end += m_skip[bytes[end]]) {
            std::size_t k = 0;
            while (k < size && char((*m_fold)[bytes[end - k]]) == needle[size - 1 - k])
                ++k;
            if (k == size)
                return true;
        }
        return false;
    }

    const RecordSearch::Needle &m_needle;
    const TextCodec &m_codec;
    const std::array<unsigned char, 256> *m_fold = nullptr;
    std::array<std::size_t, 256> m_skip{};
};

bool Same(const RecordSearch::Needle &a, const RecordSearch::Needle &b)
{
    // Both forms of the text are compared, since a needle has the bytes for a single-byte page and
    // the decoded text for a double-byte one.
    return a.page == b.page && a.possible == b.possible && a.folded == b.folded &&
           a.foldedText == b.foldedText;
}

// Texts already known to be held by fewer records than this are looked at
// one by one; more, and a pass over every record costs less.
constexpr std::size_t kMostLookedAt = 2048;
// Rows looked at one by one before a search reads every record instead.
constexpr int kFirstRows = 256;
constexpr std::size_t kAnswersKept = 4;

// Reads in one transaction, so that the store's cache stays valid between
// the reads; a batch of the caller's is used as it is.
class ReadBatch {
public:
    // The destructor ends only a batch begun here, so these can be nested. If none can be begun,
    // the reads run without one.
    explicit ReadBatch(Work &work) : m_work(work), m_began(!work.inBatch() && work.beginBatch()) {}
    ~ReadBatch()
    {
        if (m_began)
            m_work.endBatch();
    }
    ReadBatch(const ReadBatch &) = delete;
    ReadBatch &operator=(const ReadBatch &) = delete;

private:
    Work &m_work;
    bool m_began;
};

// Whether the record at the position holds the text; a position that holds
// no record holds nothing. False when the store failed.
bool TextsAt(Work &work, std::int64_t position, const Matcher &matcher, bool *holds)
{
    *holds = false;
    const bool read = work.readTextsAt(
        position, [&](std::int64_t, std::uint8_t, std::string_view field1, std::string_view field2,
                      std::string_view notes) { *holds = matcher.holds(field1, field2, notes); });
    return read || work.lastError().number == kErrRecordNotFound;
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
            // The byte stored is the first of its group, the same one that Matcher maps the texts
            // to; any other byte of the group would never match.
            if (folding.folded[std::size_t(b)] == wanted)
                found = folding.byte[std::size_t(b)];
        }
        // A character the code page lacks can be in no stored text, so the needle is returned
        // without being marked possible, and searches end at once.
        if (found < 0) {
            needle.folded.clear();
            return needle;
        }
        needle.folded.push_back(char(found));
    }
    needle.possible = !needle.folded.empty();
    return needle;
}

bool RecordSearch::Within(const Needle &shorter, const Needle &longer)
{
    if (shorter.page != longer.page || !shorter.possible || !longer.possible)
        return false;
    // A record that holds the longer text also holds the shorter one: all that hold "party" are
    // among those that hold "art". An empty decoded text means that the needles are in bytes.
    return shorter.foldedText.isEmpty() ? longer.folded.find(shorter.folded) != std::string::npos
                                        : longer.foldedText.contains(shorter.foldedText);
}

void RecordSearch::clear()
{
    m_answers.clear();
    m_valid = false;
    m_work = nullptr;
    m_failed = false;
}

bool RecordSearch::refresh(Work &work)
{
    m_failed = false;
    // Answers are kept only for the same store, change count and code page, as a needle's bytes
    // mean other characters under another page.
    if (m_valid && m_work == &work && m_changes == work.changes() && m_page == DatabaseCodePage())
        return true;
    clear();
    if (!work.isOpen())
        return false;
    m_work = &work;
    m_page = DatabaseCodePage();
    m_changes = work.changes();
    m_valid = true;
    return true;
}

void RecordSearch::follow(const Work &work, std::int64_t position, const WorkRecord *record)
{
    if (!m_valid || m_work != &work || m_page != DatabaseCodePage())
        return;
    for (Answer &answer : m_answers) {
        auto &records = answer.records;
        // The records are sorted by position, then category. With 0 as the lowest category, the
        // search for (7, 0) stops at (7, 3), so the entry is found whatever its category was.
        auto at = std::lower_bound(records.begin(), records.end(),
                                   std::pair<std::int64_t, std::uint8_t>(position, 0));
        // The old entry goes in each case, as the text or the category may have changed. The
        // iterator then stands where a new entry keeps the order. A null record means that it was
        // deleted.
        if (at != records.end() && at->first == position)
            at = records.erase(at);
        if (record != nullptr &&
            Matcher(answer.needle).holds(record->field1, record->field2, record->notes))
            records.insert(at, {position, record->catNr});
    }
    // Marks the answers as current again, so this must be called after each single change and
    // before the next; a change passed over would go unnoticed.
    m_changes = work.changes();
}

bool RecordSearch::usable(const Needle &needle) const
{
    if (!m_valid || !needle.possible || needle.page != m_page)
        return false;
    // What was found before a change the search was not told of is no answer.
    if (m_changes != m_work->changes()) {
        m_answers.clear();
        // The new count is taken over, so that answers found from here on are kept.
        m_changes = m_work->changes();
    }
    return true;
}

const RecordSearch::Answer *RecordSearch::keep(Answer answer) const
{
    // The oldest answer makes room. The pointer returned is good only until the answers change
    // again.
    if (m_answers.size() >= kAnswersKept)
        m_answers.erase(m_answers.begin());
    m_answers.push_back(std::move(answer));
    return &m_answers.back();
}

// The answer for the text: one found before, one made from the answer for
// a text within it, or with build, one made by a pass over every record.
const RecordSearch::Answer *RecordSearch::answerFor(const Needle &needle, bool build) const
{
    const Answer *within = nullptr;
    for (auto it = m_answers.rbegin(); it != m_answers.rend(); ++it) {
        if (Same(it->needle, needle))
            return &*it;
        // Of several answers that would do, the one with the fewest records leaves the fewest to
        // read.
        if (Within(it->needle, needle) &&
            (within == nullptr || it->records.size() < within->records.size()))
            within = &*it;
    }
    if (within != nullptr && within->records.size() > kMostLookedAt)
        within = nullptr;
    // Null without m_failed set tells the caller that only a full pass would give the answer.
    if (within == nullptr && !build)
        return nullptr;
    const Matcher matcher(needle);
    Answer answer{needle, {}};
    const ReadBatch batch(*m_work);
    if (within != nullptr) {
        // Going through the records in their order keeps the new answer sorted by position, which
        // the binary searches rely on. The full pass below has to deliver them in that order too.
        for (const auto &[position, catNr] : within->records) {
            bool holds = false;
            if (!TextsAt(*m_work, position, matcher, &holds)) {
                m_failed = true;
                return nullptr;
            }
            if (holds)
                answer.records.push_back({position, catNr});
        }
    } else if (!m_work->readTexts([&](std::int64_t position, std::uint8_t catNr,
                                      std::string_view field1, std::string_view field2,
                                      std::string_view notes) {
                   if (matcher.holds(field1, field2, notes))
                       answer.records.push_back({position, catNr});
               })) {
        // An answer cut short by a failure is not kept, or later searches would take it for
        // complete.
        m_failed = true;
        return nullptr;
    }
    return keep(std::move(answer));
}

bool RecordSearch::holds(std::int64_t position, const Needle &needle) const
{
    if (!usable(needle))
        return false;
    for (const Answer &answer : m_answers) {
        // Only the position is compared, as the caller does not know the category. Without an
        // answer for this text, the one record is read and nothing is kept.
        if (Same(answer.needle, needle))
            return std::binary_search(
                answer.records.begin(), answer.records.end(), std::pair(position, std::uint8_t(0)),
                [](const auto &a, const auto &b) { return a.first < b.first; });
    }
    bool held = false;
    if (!TextsAt(*m_work, position, Matcher(needle), &held))
        m_failed = true;
    return held;
}

RecordSearch::Match RecordSearch::nextRow(const std::vector<BrowseRow> &rows, int current,
                                          bool fromCurrent, bool forward,
                                          const Needle &needle) const
{
    ++m_searches;
    const int count = int(rows.size());
    if (count == 0 || !usable(needle))
        return {};
    // May lie one outside the rows, as -1 before the first or count after the last; rowAt brings
    // it back in.
    const int start = current < 0 ? (forward ? 0 : count - 1)
                                  : (fromCurrent ? current : current + (forward ? 1 : -1));
    const auto rowAt = [&](int step) {
        const int at = start + (forward ? step : -step);
        // The remainder of a negative number is negative in C++, hence the added count: with 5
        // rows, -1 gives row 4 and 5 gives row 0. The match is marked as wrapped when the two
        // numbers differ.
        const int row = (at % count + count) % count;
        return Match{row, at != row};
    };
    const Answer *answer = answerFor(needle, false);
    if (answer == nullptr && !m_failed) {
        // A text held near the start is found without reading every record.
        const ReadBatch batch(*m_work);
        const Matcher matcher(needle);
        const int first = std::min(count, kFirstRows);
        for (int step = 0; step < first; ++step) {
            const Match match = rowAt(step);
            bool held = false;
            if (!TextsAt(*m_work, rows[std::size_t(match.row)].position, matcher, &held)) {
                m_failed = true;
                return {};
            }
            if (held)
                return match;
        }
        // Every row has been looked at, so the text is in none of them.
        if (first == count)
            return {};
        // The batch begun above is still open here, and answerFor reads within it.
        answer = answerFor(needle, true);
    }
    if (answer == nullptr)
        return {};
    std::vector<std::int64_t> held;
    held.reserve(answer->records.size());
    for (const auto &record : answer->records)
        held.push_back(record.first);
    // Each row comes up once. Going forward from row 2 of 5 without fromCurrent, the order is 3,
    // 4, 0, 1, 2, so the current row is tried last.
    for (int step = 0; step < count; ++step) {
        const Match match = rowAt(step);
        if (std::binary_search(held.begin(), held.end(), rows[std::size_t(match.row)].position))
            return match;
    }
    return {};
}

bool RecordSearch::heldOutside(std::uint8_t shown, const Needle &needle) const
{
    if (!usable(needle) || shown == kCategoryAll)
        return false;
    // Needs the whole answer, as the records in question are not among the rows shown. A failed
    // read gives false, with m_failed set.
    const Answer *answer = answerFor(needle, true);
    if (answer == nullptr)
        return false;
    return std::any_of(answer->records.begin(), answer->records.end(),
                       [shown](const auto &record) { return record.second != shown; });
}

} // namespace corvane
