// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AnsiCodec.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Checks the conversion between Windows-1252 bytes and QString in both directions. FromAnsi
// decodes; ToAnsi encodes into an output string and tells by its result whether the whole text
// fitted; IsAnsiRepresentable gives the same verdict without an output. The first tests pin the
// mapping as one to one over all 256 bytes, the later ones pin which characters are refused and
// what the output holds then. ToAnsiLossy is the variant that goes on past such characters and
// marks them.
TEST(AnsiCodec, EveryByteSurvivesARoundTrip)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const QString text = FromAnsi(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_TRUE(IsAnsiRepresentable(text));
    std::string back;
    ASSERT_TRUE(ToAnsi(text, &back));
    EXPECT_EQ(back, all);
}

TEST(AnsiCodec, HighRangeMapsToTheWindows1252Characters)
{
    // Unicode's published table for 0x80-0x9F; the undefined codes keep
    // their value as C1 controls.
    const char16_t expected[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Index 0 is byte 0x80 and must give U+20AC; index 1 is the undefined byte 0x81 and must give
    // U+0081. Each entry is checked in both directions.
    for (int i = 0; i < 32; ++i) {
        const std::string byte(1, static_cast<char>(0x80 + i));
        const QString decoded = FromAnsi(byte);
        ASSERT_EQ(decoded.size(), 1);
        EXPECT_EQ(decoded.at(0).unicode(), expected[i]) << "byte 0x" << std::hex << 0x80 + i;
        std::string encoded;
        ASSERT_TRUE(ToAnsi(QString(QChar(expected[i])), &encoded));
        EXPECT_EQ(encoded, byte);
    }
}

TEST(AnsiCodec, LatinOneRangeIsItsOwnCode)
{
    std::string bytes;
    ASSERT_TRUE(ToAnsi(QStringLiteral("Caf\u00e9 \u00a0\u00ff\u00d7 \u20ac5"), &bytes));
    // The literal is split before the 5 because a hex escape takes in every hex digit that
    // follows: \x805 would be one escape.
    EXPECT_EQ(bytes, std::string("Caf\xe9 \xa0\xff\xd7 \x80"
                                 "5"));
    EXPECT_EQ(FromAnsi(std::string("\xe9\x80\x99", 3)), QStringLiteral("\u00e9\u20ac\u2122"));
}

TEST(AnsiCodec, NulBytesAreKept)
{
    // The explicit length keeps the NUL and the b; without it the string would end after the a.
    const std::string bytes("a\0b", 3);
    const QString text = FromAnsi(bytes);
    ASSERT_EQ(text.size(), 3);
    std::string back;
    ASSERT_TRUE(ToAnsi(text, &back));
    EXPECT_EQ(back, bytes);
}

TEST(AnsiCodec, RejectsCharactersWindows1252CannotHold)
{
    const struct {
        const char *what;
        QString text;
    } cases[] = {
        {"U+0100", QStringLiteral("ab\u0100")},
        {"C1 control without a 1252 code", QString(QChar(0x0080))},
        {"C1 control 0x9F", QString(QChar(0x009F))},
        {"CJK", QStringLiteral("x\u4e2d")},
        {"Cyrillic", QStringLiteral("\u0416")},
        {"emoji (surrogate pair)", QString::fromUcs4(U"ok\U0001F600")},
        {"lone high surrogate", QString(QChar(0xD83D))},
        {"replacement character", QStringLiteral("\ufffd")},
    };
    for (const auto &c : cases) {
        // The preset value shows that a refused text leaves the output alone, even where its first
        // characters would fit, as in "ab" before U+0100.
        std::string bytes = "unchanged";
        EXPECT_FALSE(ToAnsi(c.text, &bytes)) << c.what;
        EXPECT_EQ(bytes, "unchanged") << c.what;
        EXPECT_FALSE(IsAnsiRepresentable(c.text)) << c.what;
    }
}

TEST(AnsiCodec, EmptyText)
{
    // Starts filled, so an encoder that appended or returned early would be noticed.
    std::string bytes = "old";
    ASSERT_TRUE(ToAnsi(QString(), &bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(FromAnsi(std::string()).isEmpty());
}

} // namespace
} // namespace corvane

TEST(AnsiCodec, LossyConversionMarksEachForeignCharacterOnce)
{
    // U+0100, a CJK character and an emoji (a surrogate pair) around text 1252 holds.
    const QString text = QStringLiteral("a\u0100b\u4e2d\u20ac") + QString::fromUcs4(U"\U0001F600") +
                         QStringLiteral("c");
    // The emoji is two UTF-16 units but yields one question mark, so nine units become seven
    // bytes.
    EXPECT_EQ(corvane::ToAnsiLossy(text), std::string("a?b?\x80?c"));
}
