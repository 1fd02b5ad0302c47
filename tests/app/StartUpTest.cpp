#include "AppTestSupport.h"

#include "app/StartUp.h"
#include "platform/Profile.h"

namespace corvane::test {
namespace {

using StartUpTest = TempDirTest;

TEST_F(StartUpTest, MissingSettingsGiveTheDefaults)
{
    DocumentState doc;
    doc.listFontFace = "x";
    doc.listFontSize = 1;
    doc.listFontStyle = 1;
    doc.installToolPath = "x";
    LoadStartSettings(doc);
    EXPECT_EQ(doc.listFontFace, "MS Sans Serif");
    EXPECT_EQ(doc.listFontSize, 9);
    EXPECT_EQ(doc.listFontStyle, 400);
    EXPECT_EQ(doc.installToolPath, "");
}

TEST_F(StartUpTest, StoredValuesAreRead)
{
    ASSERT_TRUE(WriteProfileString("Global", "TypeFace", "Twenty One Characters", kSettingsFile));
    ASSERT_TRUE(WriteProfileString("Global", "FontSize", "12", kSettingsFile));
    ASSERT_TRUE(WriteProfileString("Global", "FontStyle", "bold", kSettingsFile));
    ASSERT_TRUE(WriteProfileString("Main", "Instapp.exe", "/opt/palm/instapp", kSettingsFile));
    DocumentState doc;
    LoadStartSettings(doc);
    EXPECT_EQ(doc.listFontFace, "Twenty One Character");
    EXPECT_EQ(doc.listFontSize, 12);
    EXPECT_EQ(doc.listFontStyle, 0); // not a number
    EXPECT_EQ(doc.installToolPath, "/opt/palm/instapp");
}

TEST_F(StartUpTest, LongToolLocationIsCutTo255Characters)
{
    const QString folder = QStringLiteral("/opt/") + QString(300, QLatin1Char('d'));
    ASSERT_TRUE(WriteProfileString("Main", "Instapp.exe", folder + QStringLiteral("/instapp"),
                                   kSettingsFile));
    DocumentState doc;
    LoadStartSettings(doc);
    EXPECT_EQ(doc.installToolPath, folder.left(255).toStdString());
}

} // namespace
} // namespace corvane::test
