// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ListFont.h"

#include "widgets/DesktopFont.h"

#include <QFontDatabase>
#include <QStringList>

#include <gtest/gtest.h>

namespace corvane {
namespace {

struct StyleCase {
    int style;
    int weight;
    bool italic;
    bool underline;
    bool strikeOut;
    int styleBack; // what the font gives back as a style word
};

class ListFontStyleTest : public ::testing::TestWithParam<StyleCase> {};

TEST_P(ListFontStyleTest, MapsTheStyleWordBothWays)
{
    const StyleCase &c = GetParam();
    const QFont font = ListFont("Arial", 11, c.style);
    EXPECT_EQ(font.weight(), c.weight);
    EXPECT_EQ(font.italic(), c.italic);
    EXPECT_EQ(font.underline(), c.underline);
    EXPECT_EQ(font.strikeOut(), c.strikeOut);
    EXPECT_EQ(ListFontStyle(font), c.styleBack);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, ListFontStyleTest,
    ::testing::Values(StyleCase{400, 400, false, false, false, 400},
                      StyleCase{700, 700, false, false, false, 700},
                      StyleCase{100, 100, false, false, false, 100},
                      StyleCase{900 | 4096, 900, true, false, false, 900 | 4096},
                      StyleCase{400 | 8192, 400, false, true, false, 400 | 8192},
                      StyleCase{400 | 16384, 400, false, false, true, 400 | 16384},
                      StyleCase{700 | 4096 | 8192 | 16384, 700, true, true, true,
                                700 | 4096 | 8192 | 16384},
                      // 0 is "any weight" and stands for normal.
                      StyleCase{0, 400, false, false, false, 400},
                      // The low 11 bits go up to 2047; Qt's scale ends at 1000.
                      StyleCase{2047, 1000, false, false, false, 1000},
                      // Bits outside the weight and the three flags are ignored.
                      StyleCase{400 | 2048 | 32768, 400, false, false, false, 400}));

TEST(ListFontTest, TakesTheFaceWithoutItsPaddingAndTheSize)
{
    const QFont font = ListFont("Courier New         ", 13, 400);
    EXPECT_EQ(font.family(), QStringLiteral("Courier New"));
    EXPECT_EQ(font.pointSize(), 13);
}

TEST(ListFontTest, KeepsTheDefaultsForAnEmptyFaceOrNoSize)
{
    const QFont defaults;
    const QFont font = ListFont("    ", 0, 400);
    EXPECT_EQ(font.family(), defaults.family());
    EXPECT_EQ(font.pointSize(), defaults.pointSize());
}

TEST(ListFontTest, ReadsAWindows1252Face)
{
    const QFont font = ListFont("Caf\xe9", 9, 400);
    EXPECT_EQ(font.family(), QString::fromUtf8("Caf\xc3\xa9"));
}

// The windows show a typeface this machine lacks as the desktop's font; the
// choice itself stays as the user made it.
TEST(ListFontShown, AMissingTypefaceIsShownInTheDesktopsFont)
{
    const QString installed = QFontDatabase::families().value(0);
    ASSERT_FALSE(installed.isEmpty());
    struct Case {
        std::string face;
        QString shown;
    };
    for (const Case &c : {Case{installed.toStdString(), installed},
                          Case{"No Such Typeface 12345", FallbackFamily()}}) {
        SCOPED_TRACE(c.face);
        EXPECT_EQ(ListFont(c.face, 11, 700).family(), QString::fromStdString(c.face));
        const QFont shown = ShownListFont(c.face, 11, 700);
        EXPECT_EQ(shown.family(), c.shown);
        EXPECT_EQ(shown.pointSize(), 11);
        EXPECT_EQ(shown.weight(), QFont::Bold);
    }
}

} // namespace
} // namespace corvane
