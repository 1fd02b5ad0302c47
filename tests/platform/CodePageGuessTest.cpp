// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CodePageGuess.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(CodePageGuess, ProposesADoubleByteCodePageOnlyWhereItsTextsReadWell)
{
    struct Case {
        const char *what;
        std::vector<std::string> texts;
        std::optional<CodePage> expected;
    };
    const Case cases[] = {
        // 日本語のリスト, 名前, 東京
        {"Japanese",
         {"\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x8a\x83\x58\x83\x67", "\x96\xbc\x91\x4f",
          "\x93\x8c\x8b\x9e"},
         CodePage::ShiftJis},
        // 中文数据库, 名字, 北京
        {"SimplifiedChinese",
         {"\xd6\xd0\xce\xc4\xca\xfd\xbe\xdd\xbf\xe2", "\xc3\xfb\xd7\xd6", "\xb1\xb1\xbe\xa9"},
         CodePage::Gbk},
        // 中文資料庫, 名字, 台北
        {"TraditionalChinese",
         {"\xa4\xa4\xa4\xe5\xb8\xea\xae\xc6\xae\x77", "\xa6\x57\xa6\x72", "\xa5\x78\xa5\x5f"},
         CodePage::Big5},
        // 한국어 목록, 이름, 서울
        {"Korean",
         {"\xc7\xd1\xb1\xb9\xbe\xee \xb8\xf1\xb7\xcf", "\xc0\xcc\xb8\xa7", "\xbc\xad\xbf\xef"},
         CodePage::Korean},
        // Список книг, Автор, Москва in Windows-1251
        {"Cyrillic",
         {"\xd1\xef\xe8\xf1\xee\xea \xea\xed\xe8\xe3", "\xc0\xe2\xf2\xee\xf0",
          "\xcc\xee\xf1\xea\xe2\xe0"},
         std::nullopt},
        {"Western", {"Caf\xe9 cr\xe8me", "Gr\xf6\xdf\x65", "\x93quoted\x94 \x80 5"}, std::nullopt},
        {"Ascii", {"Books", "Title", "Author"}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GuessCodePage(c.texts), c.expected) << c.what;
}

} // namespace
} // namespace corvane
