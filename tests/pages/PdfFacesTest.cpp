// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/PdfFile.h"
#include "support/FaceCopy.h"
#include "support/PdfText.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QFontDatabase>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>

namespace corvane::test {
namespace {

// Runs a program to its end and returns its standard output followed by its standard error. A
// program that cannot be started fails the wait below just as one that hangs does, so callers see
// exit code -1 and an empty text for both.
QString RunTool(const QString &program, const QStringList &args, int *exitCode)
{
    QProcess process;
    process.start(program, args);
    // The limit is in milliseconds, so a tool gets one minute. On the early return the QProcess
    // destructor kills a tool that is still running.
    if (!process.waitForFinished(60000)) {
        *exitCode = -1;
        return {};
    }
    *exitCode = process.exitCode();
    // Standard error comes last, so a failed expectation can print the tool's complaint while the
    // rows that checkedFonts counts from the top keep their places.
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

class PdfFacesTest : public TempDirTest {
protected:
    // The file's fonts as pdffonts lists them, one row each, after checking
    // the file with qpdf.
    QStringList checkedFonts(const QString &file)
    {
        // Both tools are checked with EXPECT rather than ASSERT, because a function that returns a
        // value cannot hold an ASSERT. The caller therefore goes on with whatever rows there are.
        int code = 0;
        // qpdf also exits with a nonzero status for mere warnings, so a file it only warns about
        // fails here too.
        const QString check =
            RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}, &code);
        EXPECT_EQ(code, 0) << qPrintable(check);
        const QString fonts = RunTool(QStringLiteral("pdffonts"), {file}, &code);
        EXPECT_EQ(code, 0) << qPrintable(fonts);
        // pdffonts prints a line of column names and a line of dashes before the fonts; mid(2)
        // drops both. Output without rows gives an empty list.
        return fonts.split(u'\n', Qt::SkipEmptyParts).mid(2);
    }
    QString info(const QString &file)
    {
        int code = 0;
        // With -isodates the creation date comes out as 2023-11-14T22:13:20Z, independent of the
        // locale, so the tests can match it as text.
        const QString out =
            RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-isodates"), file}, &code);
        EXPECT_EQ(code, 0) << qPrintable(out);
        return out;
    }
};

// The third record has no notes and so prints a single line. Any change here must be made in
// kJapaneseLines as well, which spells out the page this job gives.
PrintJob JapaneseJob()
{
    PrintJob job{QStringLiteral("日本の住所"),
                 QStringLiteral("大阪"),
                 QStringLiteral("名前"),
                 QStringLiteral("住所"),
                 {}};
    job.records.push_back({QStringLiteral("大阪城"), QStringLiteral("大阪市中央区"),
                           QStringLiteral("日本の城。天守閣は「復興」されたもの。")});
    job.records.push_back({QStringLiteral("東京タワー"), QStringLiteral("東京都港区"),
                           QStringLiteral("日曜日に行く（予定）")});
    job.records.push_back({QStringLiteral("京都駅"), QStringLiteral("京都市下京区"), {}});
    return job;
}

// The heading (name and category), the labels, then for each record its two fields and, where it
// has them, its notes: 2 + 2 + 1 lines for the three records. With the page number that makes
// eight.
const QStringList kJapaneseLines = {
    "日本の住所 大阪",       "名前 住所",
    "大阪城 大阪市中央区",   "日本の城。天守閣は「復興」されたもの。",
    "東京タワー 東京都港区", "日曜日に行く（予定）",
    "京都駅 京都市下京区",   "Page 1"};

// A Japanese list, with Noto Sans CJK (CID-keyed CFF) installed and, in a
// process whose fontconfig leaves it out, with Droid Sans Fallback: either
// way our writer embeds subsets of its faces and the text comes back exact,
// 日 and 大 as themselves rather than as the Kangxi radicals that share their
// glyphs.
struct JapaneseCase {
    // Becomes the last part of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char *name;
    // The case runs only in a process where this agrees with the installed fonts, and is skipped
    // otherwise.
    bool withNoto;
    const char *face; // in the embedded name
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// JapaneseCase. Without it a failure would show the struct as raw bytes.
void PrintTo(const JapaneseCase &c, std::ostream *os)
{
    *os << c.name;
}

class JapaneseListTest : public PdfFacesTest, public ::testing::WithParamInterface<JapaneseCase> {};

TEST_P(JapaneseListTest, IsWrittenByOurWriterWithItsTextExact)
{
    const JapaneseCase &c = GetParam();
    // Asks Qt rather than the file system, so a fontconfig setup that hides the font counts as not
    // having it. One process thus runs one of the two cases and skips the other.
    const bool installed = QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK JP"));
    if (installed != c.withNoto)
        GTEST_SKIP() << (installed ? "fonts-noto-cjk is installed; the test without it runs in "
                                     "pages_tests_without_noto_cjk"
                                   : "fonts-noto-cjk is not installed (scripts/setup-deps "
                                     "installs it)");
    const QFont font(QStringLiteral("DejaVu Sans"), 10);
    QString error;
    ASSERT_TRUE(WritePdfFile(JapaneseJob(), font, true, path("ja.pdf"), &error, {}, nullptr,
                             QStringLiteral("ja")))
        << qPrintable(error);
    EXPECT_EQ(PdfPages(path("ja.pdf")), QStringList{kJapaneseLines.join(u'\n')});
    const QStringList fonts = checkedFonts(path("ja.pdf"));
    // DejaVu Sans has no kanji, so at least one more face must be embedded beside it.
    ASSERT_GE(fonts.size(), 2);
    // Matches a row such as "ABCDEF+Name CID TrueType Identity-H yes yes yes". The six capitals
    // are the tag PDF gives a subset, and the three columns say embedded, subset, and with a map
    // back to Unicode.
    static const QRegularExpression subset(
        QStringLiteral("^[A-Z]{6}\\+\\S+ +CID (TrueType|Type 0C) +Identity-H +yes +yes +yes"));
    bool face = false;
    for (const QString &row : fonts) {
        EXPECT_TRUE(row.contains(subset)) << qPrintable(row);
        // One row with the expected face is enough, since the Latin text may come from another.
        face = face || row.contains(QLatin1String(c.face));
        EXPECT_FALSE(!c.withNoto && row.contains(QLatin1String("NotoSansCJK"))) << qPrintable(row);
    }
    EXPECT_TRUE(face) << qPrintable(fonts.join(u'\n'));
    // Qt's writer would say Qt here.
    EXPECT_TRUE(info(path("ja.pdf"))
                    .contains(QRegularExpression(QStringLiteral("Producer: +Corvane [0-9]"))));
}

INSTANTIATE_TEST_SUITE_P(Faces, JapaneseListTest,
                         ::testing::Values(JapaneseCase{"WithNotoCjk", true, "NotoSansCJK"},
                                           JapaneseCase{"WithoutNotoCjk", false,
                                                        "DroidSansFallback"}),
                         [](const auto &info) { return std::string(info.param.name); });

// A Type 1 list font, which only Qt's writer embeds: the file comes from
// it, yet the ideographs it would give back as the Kangxi radicals sharing
// their glyphs in Noto Sans CJK come back as themselves; a radical the
// print holds stays one.
TEST_F(PdfFacesTest, QtsWriterForAType1FaceGivesTheIdeographsBack)
{
    if (!QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK JP")))
        GTEST_SKIP() << "fonts-noto-cjk is not installed (scripts/setup-deps installs it); "
                        "only its faces share glyphs between radicals and ideographs";
    // Whether this face really leads to Qt's writer is checked by the Producer line below; without
    // that check the test could pass on a file from our own writer.
    const QFont font(QStringLiteral("Nimbus Sans"), 10);
    struct Case {
        QString notes;
        QString back;
    };
    // The first case holds the ideographs 日, 大, 人 and 一, which must not turn into radicals. The
    // second holds the radicals themselves, which a blanket replacement would wrongly turn into
    // ideographs.
    const Case cases[] = {
        {QStringLiteral("日本の大阪、日曜日に人と一緒"),
         QStringLiteral("日本の大阪、日曜日に人と一緒")},
        {QStringLiteral("部首の⼈と⽇"), QStringLiteral("部首の⼈と⽇")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.notes));
        const PrintJob job{QStringLiteral("Type One"),
                           QStringLiteral("All"),
                           QStringLiteral("Name"),
                           QStringLiteral("Place"),
                           {{QStringLiteral("Osaka"), QStringLiteral("Kansai"), c.notes}}};
        QString error;
        ASSERT_TRUE(WritePdfFile(job, font, true, path("qt.pdf"), &error)) << qPrintable(error);
        EXPECT_TRUE(
            info(path("qt.pdf")).contains(QRegularExpression(QStringLiteral("Producer: +Qt"))));
        // Called for its checks alone; the rows are not looked at.
        checkedFonts(path("qt.pdf"));
        const QStringList lines = {"Type One All", "Name Place", "Osaka Kansai", c.back, "Page 1"};
        EXPECT_EQ(PdfPages(path("qt.pdf")), QStringList{lines.join(u'\n')});
    }
}

// A list font whose licence forbids embedding: its text is drawn in a face
// that may be embedded, and what only it has is left out and named.
TEST_F(PdfFacesTest, ARestrictedFaceIsNotEmbeddedAndWhatOnlyItHasIsNamed)
{
    // The face is registered for the whole process, so it is removed again at the end of the test.
    const int id = AddLockedFace();
    ASSERT_GE(id, 0);

    const QFont locked(QStringLiteral("Corvane Locked"), 10);
    // Qt silently substitutes another face for a family it cannot find. The test would then pass
    // without ever meeting the locked face.
    ASSERT_EQ(QRawFont::fromFont(locked).familyName(), QStringLiteral("Corvane Locked"));
    struct Case {
        QString notes;
        QString leftOut; // empty: nothing
    };
    // U+E000 is a private use character that the other faces are expected to lack, so it is the
    // one thing that cannot be redrawn.
    const Case cases[] = {{QStringLiteral("Plain letters"), {}},
                          {QStringLiteral("Private \uE000 mark"), QStringLiteral("\uE000")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.notes));
        const PrintJob job{QStringLiteral("Locked"),
                           QStringLiteral("All"),
                           QStringLiteral("Title"),
                           QStringLiteral("Where"),
                           {{QStringLiteral("Licence"), QStringLiteral("Ashford"), c.notes}}};
        QString error;
        // Starts out filled, so the first case shows that WritePdfFile empties the notice when
        // nothing is left out.
        QString notice = QStringLiteral("not cleared");
        ASSERT_TRUE(WritePdfFile(job, locked, true, path("locked.pdf"), &error, {}, &notice))
            << qPrintable(error);
        for (const QString &row : checkedFonts(path("locked.pdf"))) {
            EXPECT_FALSE(row.contains(QLatin1String("CorvaneLocked"))) << qPrintable(row);
            EXPECT_TRUE(row.contains(QRegularExpression(QStringLiteral("Identity-H +yes"))))
                << qPrintable(row);
        }
        QString notes = c.notes;
        notes.remove(c.leftOut).replace(QStringLiteral("  "), QStringLiteral(" "));
        const QStringList lines = {"Locked All", "Title Where", "Licence Ashford", notes, "Page 1"};
        EXPECT_EQ(PdfPages(path("locked.pdf")), QStringList{lines.join(u'\n')});
        if (c.leftOut.isEmpty()) {
            EXPECT_TRUE(notice.isEmpty()) << qPrintable(notice);
        } else {
            EXPECT_TRUE(notice.contains(QLatin1String("Corvane Locked"))) << qPrintable(notice);
            EXPECT_TRUE(notice.endsWith(c.leftOut)) << qPrintable(notice);
        }
    }
    QFontDatabase::removeApplicationFont(id);
}

// The producer and the version, the date from SOURCE_DATE_EPOCH so that two
// exports are the same bytes (or today's without it), the language given.
TEST_F(PdfFacesTest, TheFileSaysWhatMadeItWhenAndInWhichLanguage)
{
    const PrintJob job = JapaneseJob();
    const QFont font(QStringLiteral("DejaVu Sans"), 10);
    // The environment belongs to the whole process, so the value is kept and put back below. A
    // null value means the variable was not set, and it then stays unset.
    const QByteArray before = qgetenv("SOURCE_DATE_EPOCH");
    // 1700000000 seconds after the epoch is 2023-11-14 22:13:20 UTC, the date expected below.
    qputenv("SOURCE_DATE_EPOCH", "1700000000");
    QString error;
    for (const char *name : {"a.pdf", "b.pdf"})
        ASSERT_TRUE(
            WritePdfFile(job, font, true, path(name), &error, {}, nullptr, QStringLiteral("ja")))
            << qPrintable(error);
    const QByteArray a = ReadFile(path("a.pdf"));
    EXPECT_EQ(a, ReadFile(path("b.pdf")));
    const QString stated = info(path("a.pdf"));
    // The line end in the pattern makes sure that nothing follows the version.
    EXPECT_TRUE(stated.contains(
        QRegularExpression(QStringLiteral("Producer: +Corvane " CORVANE_VERSION "\n"))))
        << qPrintable(stated);
    EXPECT_TRUE(
        stated.contains(QRegularExpression(QStringLiteral("CreationDate: +2023-11-14T22:13:20Z"))))
        << qPrintable(stated);
    // Searched in the raw bytes, so the entry must stand outside any compressed stream.
    EXPECT_TRUE(a.contains("/Lang (ja)"));

    qunsetenv("SOURCE_DATE_EPOCH");
    ASSERT_TRUE(WritePdfFile(job, font, true, path("c.pdf"), &error)) << qPrintable(error);
    if (!before.isNull())
        qputenv("SOURCE_DATE_EPOCH", before);
    // Only the year is compared, so midnight passing during the test or a time zone's shift
    // matters at the turn of the year alone.
    const QString today = QDate::currentDate().toString(Qt::ISODate).left(4);
    EXPECT_TRUE(info(path("c.pdf"))
                    .contains(QRegularExpression(QStringLiteral("CreationDate: +") + today)));
    EXPECT_FALSE(ReadFile(path("c.pdf")).contains("/Lang"));
}

TEST(CodePageLanguageTest, OnlyACodePageOfOneLanguageTellsIt)
{
    // An empty language stands for a code page that serves several, as Windows1252 does for
    // western Europe.
    const std::pair<CodePage, QString> cases[] = {
        {CodePage::Windows1252, {}},   {CodePage::Windows1250, {}},   {CodePage::Windows1251, {}},
        {CodePage::Windows1253, "el"}, {CodePage::Windows1254, "tr"}, {CodePage::ShiftJis, "ja"},
        {CodePage::Big5, "zh-Hant"},   {CodePage::Gbk, "zh-Hans"},    {CodePage::Korean, "ko"},
    };
    // A code page added to CodePages() fails here until it gets a row of its own.
    ASSERT_EQ(std::size(cases), CodePages().size());
    for (const auto &[page, language] : cases)
        EXPECT_EQ(CodePageLanguage(page), language) << qPrintable(CodePageName(page));
}

} // namespace
} // namespace corvane::test
