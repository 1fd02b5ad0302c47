// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextCodec.h"
#include "platform/AnsiCodec.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

std::string Hex(const std::string &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char c : bytes) {
        hex += digits[static_cast<unsigned char>(c) >> 4];
        hex += digits[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

// Every single byte, and for a double-byte code page every byte after
// every byte from 0x80, alone or at the end of a text: the bytes come back
// as they were, or, for a character with two pairs, as the pair that shows
// the same character.
TEST(TextCodec, EveryByteAndPairSurvivesARoundTrip)
{
    for (const CodePageInfo &info : CodePages()) {
        const TextCodec &codec = TextCodec::Of(info.page);
        int pairs = 0;
        for (int first = 0; first < 256; ++first) {
            const int lastTrail = first >= 0x80 && info.doubleByte ? 256 : 1;
            for (int trail = -1; trail < lastTrail; ++trail) {
                std::string bytes(1, char(first));
                if (trail >= 0)
                    bytes += char(trail);
                const QString text = codec.decode(bytes);
                std::string back;
                ASSERT_TRUE(codec.encode(text, &back)) << info.name << " " << Hex(bytes);
                if (back == bytes)
                    continue;
                ASSERT_EQ(text.size(), 1) << info.name << " " << Hex(bytes);
                EXPECT_EQ(back.size(), 2u) << info.name << " " << Hex(bytes);
                EXPECT_EQ(codec.decode(back), text) << info.name << " " << Hex(bytes);
            }
            pairs += codec.isLead(static_cast<unsigned char>(first)) ? 1 : 0;
        }
        EXPECT_EQ(pairs > 0, info.doubleByte) << info.name;
    }
}

TEST(TextCodec, KnownCharactersHaveTheirCodePagesBytes)
{
    struct Case {
        CodePage page;
        const char16_t *text;
        const char *bytes;
    };
    // From each code page's published table.
    const Case cases[] = {
        {CodePage::Windows1252, u"\u20ac\u00e9", "\x80\xE9"},
        {CodePage::Windows1250, u"\u0159\u0160", "\xF8\x8A"},
        {CodePage::Windows1251, u"\u0416\u044f", "\xC6\xFF"},
        {CodePage::Windows1253, u"\u03a9\u03ac", "\xD9\xDC"},
        {CodePage::Windows1254, u"\u011f\u0130", "\xF0\xDD"},
        {CodePage::ShiftJis, u"\u65e5\u672c\uff71A",
         "\x93\xFA\x96\x7B\xB1"
         "A"},
        {CodePage::ShiftJis, u"\u8868", "\x95\x5C"}, // a trail byte that is a backslash
        {CodePage::Big5, u"\u4e2d\u6587", "\xA4\xA4\xA4\xE5"},
        {CodePage::Gbk, u"\u4e2d\u6587", "\xD6\xD0\xCE\xC4"},
        {CodePage::Korean, u"\ud55c\uad6d", "\xC7\xD1\xB1\xB9"},
    };
    for (const Case &c : cases) {
        const TextCodec &codec = TextCodec::Of(c.page);
        const QString text = QString::fromUtf16(c.text);
        std::string bytes;
        ASSERT_TRUE(codec.encode(text, &bytes)) << CodePageOf(c.page).name;
        EXPECT_EQ(Hex(bytes), Hex(c.bytes)) << CodePageOf(c.page).name;
        EXPECT_EQ(codec.decode(c.bytes), text) << CodePageOf(c.page).name;
    }
}

TEST(TextCodec, ABrokenPairShowsItsBytesAndAddsNoCharacter)
{
    const TextCodec &codec = TextCodec::Of(CodePage::ShiftJis);
    // A lead byte at the end and one before a byte that cannot follow it.
    for (const std::string &bytes : {std::string("A\x81"), std::string("\x81 A")}) {
        const QString text = codec.decode(bytes);
        EXPECT_EQ(text.size(), qsizetype(bytes.size()));
        std::string back;
        ASSERT_TRUE(codec.encode(text, &back));
        EXPECT_EQ(back, bytes);
        EXPECT_FALSE(
            codec.holds(text.at(text.indexOf(QChar(TextCodec::kEscapeBase + 0x81))).unicode()));
    }
    // A lone surrogate that stands for no such byte is no text of the code page.
    std::string bytes;
    EXPECT_FALSE(codec.encode(QString(QChar(TextCodec::kEscapeBase + 0x41)), &bytes));
    EXPECT_FALSE(TextCodec::Of(CodePage::Windows1252)
                     .encode(QString(QChar(TextCodec::kEscapeBase + 0x81)), &bytes));
}

TEST(TextCodec, TheDatabaseCodePageRulesTheConversions)
{
    const std::string bytes("\x93\xFA", 2);
    EXPECT_EQ(FromAnsi(bytes), QStringLiteral("\u201c\u00fa"));
    SetDatabaseCodePage(CodePage::ShiftJis);
    EXPECT_EQ(FromAnsi(bytes), QStringLiteral("\u65e5"));
    std::string back;
    EXPECT_TRUE(ToAnsi(QStringLiteral("\u65e5"), &back));
    EXPECT_EQ(back, bytes);
    EXPECT_FALSE(IsAnsiCharacter(0x00e9)); // é is no Shift-JIS character
    EXPECT_EQ(ToAnsiLossy(QStringLiteral("\u65e5\u00e9")), std::string("\x93\xFA?"));
    SetDatabaseCodePage(CodePage::Windows1252);
    EXPECT_TRUE(IsAnsiCharacter(0x00e9));
}

TEST(TextCodec, NamesFindTheirCodePage)
{
    for (const CodePageInfo &info : CodePages()) {
        EXPECT_EQ(CodePageNamed(QString::fromLatin1(info.name)), info.page);
        EXPECT_EQ(CodePageNamed(QString::fromLatin1(info.icuName).toUpper()), info.page);
    }
    EXPECT_EQ(CodePageNamed(u"EUC-KR"), CodePage::Korean);
    EXPECT_FALSE(CodePageNamed(u"utf-8"));
}

} // namespace
} // namespace corvane
