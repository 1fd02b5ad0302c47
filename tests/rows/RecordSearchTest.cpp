// SPDX-License-Identifier: GPL-3.0-or-later
#include "rows/RecordSearch.h"

#include "format/PdbFormat.h"
#include "platform/AnsiCodec.h"
#include "rows/BrowseRows.h"
#include "store/Work.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace corvane {
namespace {

// What the search must find: the shown texts searched by Qt.
bool ShownHolds(const WorkRecord &record, const QString &text)
{
    for (const std::string *field : {&record.field1, &record.field2, &record.notes}) {
        if (FromAnsi(*field).contains(text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

class RecordSearchTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        ASSERT_TRUE(m_work.create()) << m_work.lastError().text;
        ASSERT_TRUE(m_work.open()) << m_work.lastError().text;
    }

    std::int64_t add(const WorkRecord &record)
    {
        m_work.buffer() = record;
        EXPECT_TRUE(m_work.add()) << m_work.lastError().text;
        m_records.push_back(record);
        m_positions.push_back(m_work.position());
        return m_work.position();
    }

    // Every record against every text, as the search and as Qt sees them.
    void expectSameAsShown(const std::vector<QString> &texts)
    {
        ASSERT_TRUE(m_search.refresh(m_work));
        for (const QString &text : texts) {
            const RecordSearch::Needle needle = RecordSearch::Prepare(text);
            for (std::size_t i = 0; i < m_records.size(); ++i) {
                ASSERT_EQ(m_search.holds(m_positions[i], needle), ShownHolds(m_records[i], text))
                    << "text U+" << std::hex << (text.isEmpty() ? 0 : text[0].unicode()) << " ("
                    << text.size() << " units), record " << std::dec << i << ": "
                    << m_records[i].field1;
            }
        }
    }

    Work m_work;
    RecordSearch m_search;
    std::vector<WorkRecord> m_records;
    std::vector<std::int64_t> m_positions;
};

// Each byte's character against each character that Windows-1252 shows and
// those outside it that fold onto one of them (long s, Kelvin, Greek mu,
// capital sharp s), a dotted capital I, an emoji and NUL.
TEST_F(RecordSearchTest, EveryByteMatchesEveryCharacterAsTheShownTextDoes)
{
    for (int b = 1; b < 256; ++b)
        add(WorkRecord{0, 0, 0, std::string(1, char(b)), "", ""});
    std::vector<QString> texts;
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(char(b));
    for (const QChar c : FromAnsi(all))
        texts.push_back(QString(c));
    for (const char16_t c : {u'\u017F', u'\u212A', u'\u03BC', u'\u1E9E', u'\u0130', u'\u0000'})
        texts.push_back(QString(QChar(c)));
    texts.push_back(QStringLiteral("\U0001F600"));
    expectSameAsShown(texts);
}

// Random texts in the three places, and pieces of them with their case
// changed; a text never matches across the end of one field into the next.
TEST_F(RecordSearchTest, RandomTextsAndPiecesOfThemAreFoundAsTheShownTextDoes)
{
    std::mt19937 random(7);
    const std::string alphabet = "aAbBsSkK\xb5\xdf\xe4\xc4\xff\x9f\x8a\x9a \r\n\x80";
    auto text = [&](int longest) {
        std::string out(random() % std::uint32_t(longest + 1), ' ');
        for (char &c : out)
            c = alphabet[random() % alphabet.size()];
        return out;
    };
    for (int i = 0; i < 60; ++i)
        add(WorkRecord{0, 0, 0, text(8), text(8), text(30)});
    std::vector<QString> texts;
    for (int i = 0; i < 200; ++i) {
        const WorkRecord &from = m_records[random() % m_records.size()];
        const std::string joined = from.field1 + from.field2 + from.notes;
        if (joined.empty())
            continue;
        const std::size_t start = random() % joined.size();
        QString piece = FromAnsi(joined.substr(start, 1 + random() % 4));
        piece = random() % 2 ? piece.toUpper() : piece.toLower();
        texts.push_back(piece);
    }
    expectSameAsShown(texts);

    // Across the end of field 1 into field 2 is no match.
    add(WorkRecord{0, 0, 0, "abc", "def", ""});
    ASSERT_TRUE(m_search.refresh(m_work));
    EXPECT_FALSE(m_search.holds(m_positions.back(), RecordSearch::Prepare(QStringLiteral("cd"))));
    EXPECT_TRUE(m_search.holds(m_positions.back(), RecordSearch::Prepare(QStringLiteral("DEF"))));
}

// The browser's walk as the user types, goes on with F3 and changes
// records between searches, over more records than are looked at one by
// one: each search finds the row that a look at every shown row's texts
// finds, whatever the searches before it kept of what they found.
TEST_F(RecordSearchTest, EverySearchAsTheUserTypesFindsWhatALookAtEveryRowFinds)
{
    std::mt19937 random(11);
    const std::string alphabet = "qQuUeEtTzZaAlL ";
    auto text = [&](int longest) {
        std::string out(random() % std::uint32_t(longest + 1), ' ');
        for (char &c : out)
            c = alphabet[random() % alphabet.size()];
        return out;
    };
    for (int i = 0; i < 900; ++i) {
        std::string notes = text(60);
        if (i % 150 == 7)
            notes += " Quetzal";
        add(WorkRecord{0, 0, std::uint8_t(2 + i % 3), text(10), text(10), notes});
    }
    // Shown in an order of their own, the last third only.
    std::vector<BrowseRow> rows;
    for (std::size_t i = 0; i < m_positions.size(); ++i)
        rows.push_back(BrowseRow{{}, {}, m_records[i].catNr, m_positions[i]});
    std::shuffle(rows.begin(), rows.end(), random);
    const std::vector<BrowseRow> shown(rows.begin() + 600, rows.end());
    const auto recordAt = [&](std::int64_t position) -> const WorkRecord & {
        return m_records[std::size_t(std::find(m_positions.begin(), m_positions.end(), position) -
                                     m_positions.begin())];
    };
    const auto expected = [&](const std::vector<BrowseRow> &in, int current, bool fromCurrent,
                              bool forward, const QString &word) {
        const int count = int(in.size());
        const int start = current < 0 ? (forward ? 0 : count - 1)
                                      : (fromCurrent ? current : current + (forward ? 1 : -1));
        for (int step = 0; step < count; ++step) {
            const int at = start + (forward ? step : -step);
            const int row = (at % count + count) % count;
            if (ShownHolds(recordAt(in[std::size_t(row)].position), word))
                return RecordSearch::Match{row, at != row};
        }
        return RecordSearch::Match{};
    };
    const auto outside = [&](std::uint8_t category, const QString &word) {
        for (const WorkRecord &record : m_records)
            if (record.catNr != category && ShownHolds(record, word))
                return true;
        return false;
    };
    // A change to a record between searches: told to the search, or not.
    const auto change = [&](std::size_t index, const std::string &notes, bool told) {
        ASSERT_TRUE(m_work.reget(m_positions[index]));
        m_work.buffer().notes = notes;
        ASSERT_TRUE(m_work.update());
        m_records[index].notes = notes;
        if (told)
            m_search.follow(m_work, m_positions[index], &m_work.buffer());
        else
            ASSERT_TRUE(m_search.refresh(m_work));
    };
    struct Step {
        const char *word; // typed so far; null for F3 with the word before
        bool forward;
        std::function<void()> before;
    };
    const std::vector<Step> steps = {
        {"q", true, {}},
        {"qu", true, {}},
        {"que", true, {}},
        {"quet", true, {}},
        {"quetz", true, {}},
        {"quetza", true, {}},
        {"quetzal", true, {}},
        {nullptr, true, {}},
        {nullptr, true, [&] { change(rows[700].position - 1, "a quetzal here", true); }},
        {nullptr, false, {}},
        {"quetzals", true, [&] { change(rows[800].position - 1, "QUETZALS", true); }},
        {"quetza", true, [&] { change(rows[650].position - 1, "no more", false); }},
        {"etza", true, {}},
        {nullptr, false, [&] { change(rows[620].position - 1, "zetzal etza", true); }},
        {"quetzal", true, [&] { change(rows[800].position - 1, "", true); }},
        {"zzzzz", true, {}},
    };
    ASSERT_TRUE(m_search.refresh(m_work));
    QString word;
    int current = -1;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const Step &step = steps[k];
        SCOPED_TRACE("step " + std::to_string(k));
        if (step.before)
            step.before();
        const bool typed = step.word != nullptr;
        if (typed)
            word = QString::fromLatin1(step.word);
        const RecordSearch::Needle needle = RecordSearch::Prepare(word);
        const RecordSearch::Match want = expected(shown, current, typed, step.forward, word);
        const RecordSearch::Match got =
            m_search.nextRow(shown, current, typed, step.forward, needle);
        EXPECT_FALSE(m_search.failed());
        ASSERT_EQ(got.row, want.row) << word.toStdString();
        EXPECT_EQ(got.wrapped, want.wrapped) << word.toStdString();
        EXPECT_EQ(m_search.heldOutside(2, needle), outside(2, word)) << word.toStdString();
        if (got.row >= 0)
            current = got.row;
    }
}

// Each code page's own texts against pieces of them and of other texts: a
// double-byte character never matches inside another or across two, and
// full-width letters fold as the shown text folds them. The code page is
// changed between searches without a change to the store.
TEST_F(RecordSearchTest, EachCodePageFindsAsItsShownTextDoes)
{
    struct Case {
        CodePage page;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        // 日本, Ａ and ａ (full width), a kanji with a backslash trail, 表.
        {CodePage::ShiftJis, {"\x93\xFA\x96\x7B", "\x82\x60", "\x82\x81", "\x95\x5C", "\xFA\x96"}},
        {CodePage::Big5, {"\xA4\xA4\xA4\xE5", "\xA2\xCF", "\xA2\xE9", "\xA4\xE5\xA4"}},
        {CodePage::Gbk, {"\xD6\xD0\xCE\xC4", "\xA3\xC1", "\xA3\xE1", "\xD0\xCE"}},
        {CodePage::Korean, {"\xC7\xD1\xB1\xB9", "\xA3\xC1", "\xA3\xE1", "\xD1\xB1"}},
        {CodePage::Windows1251, {"\xC6\xE8\xE2", "\xE6\xC8", "\xFF"}},
        {CodePage::Windows1253, {"\xD9\xC1", "\xF9\xE1", "\xD3\xF2\xF3"}},
    };
    for (const Case &c : cases) {
        for (const std::string &text : c.texts)
            add(WorkRecord{0, 0, 0, text, "", text + "x"});
    }
    for (const Case &c : cases) {
        SetDatabaseCodePage(c.page);
        std::vector<QString> texts;
        for (const Case &from : cases) {
            for (const std::string &text : from.texts) {
                const QString shown = FromAnsi(text);
                for (qsizetype i = 0; i < shown.size(); ++i) {
                    texts.push_back(shown.mid(i, 1));
                    texts.push_back(shown.mid(i).toUpper());
                    texts.push_back(shown.mid(i).toLower());
                }
            }
        }
        expectSameAsShown(texts);
    }
    SetDatabaseCodePage(CodePage::Windows1252);
}

// What the search holds follows the store: an added, a changed and a
// deleted record are seen at the next refresh.
TEST_F(RecordSearchTest, ARefreshSeesEveryChangeToTheStore)
{
    const std::int64_t first = add(WorkRecord{0, 0, 0, "alpha", "", ""});
    const auto needle = [](const char *text) {
        return RecordSearch::Prepare(QString::fromLatin1(text));
    };
    ASSERT_TRUE(m_search.refresh(m_work));
    EXPECT_TRUE(m_search.holds(first, needle("alp")));

    const std::int64_t second = add(WorkRecord{0, 0, 0, "", "", "beta note"});
    ASSERT_TRUE(m_search.refresh(m_work));
    EXPECT_TRUE(m_search.holds(second, needle("NOTE")));

    ASSERT_TRUE(m_work.reget(first));
    m_work.buffer().field1 = "gamma";
    ASSERT_TRUE(m_work.update());
    ASSERT_TRUE(m_search.refresh(m_work));
    EXPECT_FALSE(m_search.holds(first, needle("alp")));
    EXPECT_TRUE(m_search.holds(first, needle("gam")));

    ASSERT_TRUE(m_work.reget(second));
    ASSERT_TRUE(m_work.erase());
    ASSERT_TRUE(m_search.refresh(m_work));
    EXPECT_FALSE(m_search.holds(second, needle("note")));

    // A change the caller hands on is taken in as it is; one made after it
    // is still seen at the next refresh.
    m_work.buffer() = WorkRecord{0, 0, 0, "delta", "", ""};
    ASSERT_TRUE(m_work.add());
    const std::int64_t third = m_work.position();
    m_search.follow(m_work, third, &m_work.buffer());
    EXPECT_TRUE(m_search.holds(third, needle("ELT")));
    ASSERT_TRUE(m_work.reget(first));
    m_work.buffer().field2 = "epsilon";
    ASSERT_TRUE(m_work.update());
    m_search.follow(m_work, first, &m_work.buffer());
    EXPECT_TRUE(m_search.holds(first, needle("silo")));
    ASSERT_TRUE(m_work.reget(third));
    ASSERT_TRUE(m_work.erase());
    m_search.follow(m_work, third, nullptr);
    EXPECT_FALSE(m_search.holds(third, needle("delta")));
    ASSERT_TRUE(m_work.reget(first));
    m_work.buffer().notes = "zeta";
    ASSERT_TRUE(m_work.update());
    ASSERT_TRUE(m_search.refresh(m_work));
    EXPECT_TRUE(m_search.holds(first, needle("zeta")));
    EXPECT_TRUE(m_search.holds(first, needle("silo")));

    // A closed store fails and leaves nothing to find.
    ASSERT_TRUE(m_work.close());
    EXPECT_FALSE(m_search.refresh(m_work));
    EXPECT_FALSE(m_search.holds(first, needle("gam")));
}

// Whether another category than the shown one holds the text, over a small
// store with a record in each kind of category.
TEST_F(RecordSearchTest, OtherCategoriesHoldATextOnlyWhenARecordOutsideTheShownOneDoes)
{
    add(WorkRecord{0, 0, 2, "alpha", "", ""});
    const std::int64_t beta = add(WorkRecord{0, 0, 3, "", "", "beta note"});
    add(WorkRecord{0, 0, kCategoryUnfiled, "gamma", "Alp", ""});
    add(WorkRecord{0, 0, 0, "delta", "", ""}); // added without a category
    ASSERT_TRUE(m_search.refresh(m_work));
    struct Case {
        std::uint8_t shown;
        const char *text;
        bool outside;
    };
    const Case cases[] = {
        {2, "ALPHA", false}, // only in the shown category
        {2, "alp", true},    // in the shown one and in Unfiled
        {2, "NOTE", true},   // a note elsewhere
        {3, "beta", false},
        {kCategoryUnfiled, "delta", true}, // a record without a category is outside
        {kCategoryUnfiled, "gamma", false},
        {kCategoryAll, "gamma", false}, // every record is shown
        {2, "zeta", false},             // nowhere
        {2, "\u03A9", false},           // no stored text can hold it
    };
    for (const Case &c : cases) {
        EXPECT_EQ(m_search.heldOutside(c.shown, RecordSearch::Prepare(QString::fromUtf8(c.text))),
                  c.outside)
            << "shown " << int(c.shown) << ", text " << c.text;
    }

    // A record moved into the shown category is no longer outside it.
    ASSERT_TRUE(m_work.reget(beta));
    m_work.buffer().catNr = 2;
    ASSERT_TRUE(m_work.update());
    m_search.follow(m_work, beta, &m_work.buffer());
    EXPECT_FALSE(m_search.heldOutside(2, RecordSearch::Prepare(QStringLiteral("beta"))));
    EXPECT_TRUE(m_search.heldOutside(3, RecordSearch::Prepare(QStringLiteral("beta"))));

    // A double-byte code page keeps its texts decoded, and looks there.
    add(WorkRecord{0, 0, 4, "\x93\xFA\x96\x7B", "", ""}); // 日本 in Shift-JIS
    SetDatabaseCodePage(CodePage::ShiftJis);
    ASSERT_TRUE(m_search.refresh(m_work));
    const RecordSearch::Needle japan = RecordSearch::Prepare(QString::fromUtf8("\u65E5\u672C"));
    EXPECT_TRUE(m_search.heldOutside(2, japan));
    EXPECT_FALSE(m_search.heldOutside(4, japan));
    EXPECT_TRUE(m_search.heldOutside(4, RecordSearch::Prepare(QStringLiteral("beta"))));
    SetDatabaseCodePage(CodePage::Windows1252);
}

// The walk over the shown rows: where it starts, which way it goes, and
// whether it found its row only by going round past the end. Rows 1 and 3
// of five hold "hit".
TEST_F(RecordSearchTest, TheNextRowIsFoundFromTheCurrentOneAndSaysWhenItWentRound)
{
    std::vector<BrowseRow> rows;
    for (const char *field1 : {"a", "hit 1", "b", "hit 3", "c"})
        rows.push_back(BrowseRow{field1, "", 2, add(WorkRecord{0, 0, 2, field1, "", ""})});
    ASSERT_TRUE(m_search.refresh(m_work));
    struct Case {
        int current;
        bool fromCurrent;
        bool forward;
        int row;
        bool wrapped;
    };
    const Case cases[] = {
        {-1, false, true, 1, false},                             // nothing selected: from the first
        {-1, false, false, 3, false},                            // or from the last
        {1, true, true, 1, false},                               // the current one itself
        {1, false, true, 3, false},   {3, false, true, 1, true}, // round past the end
        {4, true, true, 1, true},     {1, false, false, 3, true}, // round past the start
        {3, false, false, 1, false},  {3, true, false, 3, false},
    };
    const RecordSearch::Needle hit = RecordSearch::Prepare(QStringLiteral("HIT"));
    for (const Case &c : cases) {
        const RecordSearch::Match match =
            m_search.nextRow(rows, c.current, c.fromCurrent, c.forward, hit);
        EXPECT_EQ(match.row, c.row) << c.current << (c.forward ? " forward" : " back");
        EXPECT_EQ(match.wrapped, c.wrapped) << c.current << (c.forward ? " forward" : " back");
    }
    EXPECT_EQ(
        m_search.nextRow(rows, 0, false, true, RecordSearch::Prepare(QStringLiteral("zz"))).row,
        -1);
    EXPECT_EQ(m_search.nextRow({}, -1, false, true, hit).row, -1);
}

} // namespace
} // namespace corvane
