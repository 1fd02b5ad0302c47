#include "AppTestSupport.h"

#include "platform/Profile.h"
#include "platform/ProgramSettings.h"

#include <string>
#include <string_view>

namespace corvane::test {
namespace {

using StartUpTest = TempDirTest;

TEST_F(StartUpTest, MissingSettingsGiveTheDefaults)
{
    const ProgramSettings settings = ReadProgramSettings();
    EXPECT_EQ(settings.listFontFace, "MS Sans Serif");
    EXPECT_EQ(settings.listFontSize, 9);
    EXPECT_EQ(settings.listFontStyle, 400);
    EXPECT_EQ(settings.installToolPath, "");
}

TEST_F(StartUpTest, StoredValuesAreRead)
{
    ASSERT_TRUE(WriteProfileString("Global", "TypeFace", "Twenty One Characters", kSettingsFile));
    ASSERT_TRUE(WriteProfileString("Global", "FontSize", "12", kSettingsFile));
    ASSERT_TRUE(WriteProfileString("Global", "FontStyle", "bold", kSettingsFile));
    ASSERT_TRUE(WriteProfileString("Main", "Instapp.exe", "/opt/palm/instapp", kSettingsFile));
    const ProgramSettings settings = ReadProgramSettings();
    EXPECT_EQ(settings.listFontFace, "Twenty One Character");
    EXPECT_EQ(settings.listFontSize, 12);
    EXPECT_EQ(settings.listFontStyle, 0); // not a number
    EXPECT_EQ(settings.installToolPath, "/opt/palm/instapp");
}

// A hand-edited size or style that no list can be read in gives the
// default; 0, which is also what text that is no number reads as, stands for
// the desktop's size and for normal weight.
TEST_F(StartUpTest, FontSizeAndStyleOutOfRangeReadAsTheDefaults)
{
    const struct {
        const char *key;
        QString stored;
        int expected;
    } cases[] = {
        {"FontSize", "1", 1},
        {"FontSize", "9", 9},
        {"FontSize", "72", 72},
        {"FontSize", "512", 512},
        {"FontSize", "0", 0},
        {"FontSize", "abc", 0},
        {"FontSize", "513", 9},
        {"FontSize", "100000", 9},
        {"FontSize", "2147483647", 9},
        {"FontSize", "99999999999", 9},
        {"FontSize", "-1", 9},
        {"FontSize", "-12", 9},
        {"FontSize", "-2147483648", 9},
        {"FontStyle", "400", 400},
        {"FontStyle", "0", 0},
        {"FontStyle", "bold", 0},
        {"FontStyle", "100", 100},
        {"FontStyle", "2047", 2047},
        {"FontStyle", "4096", 4096},
        {"FontStyle", "29372", 700 + 4096 + 8192 + 16384},
        {"FontStyle", "30719", 2047 + 4096 + 8192 + 16384},
        {"FontStyle", "2048", 400},
        {"FontStyle", "32768", 400},
        {"FontStyle", "33468", 400}, // 700 plus a bit outside the style word
        {"FontStyle", "2147483647", 400},
        {"FontStyle", "-1", 400},
        {"FontStyle", "-400", 400},
        {"FontStyle", "-2147483648", 400},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored.toStdString());
        ASSERT_TRUE(WriteProfileString("Global", "FontSize", "11", kSettingsFile));
        ASSERT_TRUE(WriteProfileString("Global", "FontStyle", "700", kSettingsFile));
        ASSERT_TRUE(WriteProfileString("Global", c.key, c.stored, kSettingsFile));
        const ProgramSettings settings = ReadProgramSettings();
        const bool size = std::string_view(c.key) == "FontSize";
        EXPECT_EQ(settings.listFontSize, size ? c.expected : 11);
        EXPECT_EQ(settings.listFontStyle, size ? 700 : c.expected);
    }
}

TEST_F(StartUpTest, LongToolLocationIsCutTo255Characters)
{
    const QString folder = QStringLiteral("/opt/") + QString(300, QLatin1Char('d'));
    ASSERT_TRUE(WriteProfileString("Main", "Instapp.exe", folder + QStringLiteral("/instapp"),
                                   kSettingsFile));
    const ProgramSettings settings = ReadProgramSettings();
    EXPECT_EQ(settings.installToolPath, folder.left(255).toStdString());
}

} // namespace
} // namespace corvane::test
