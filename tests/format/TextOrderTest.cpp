// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/TextOrder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

struct OrderCase {
    std::string a, b;
    int sign; // of CompareText(a, b)
};

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

TEST(TextOrder, ComparesPairsBothWays)
{
    const OrderCase cases[] = {
        {"abc", "abc", 0},
        {"", "", 0},
        {"abc", "abc  ", 0},
        {"", "   ", 0},
        {"ab", "abc", -1},
        {"A", "a", -1},
        {"Z", "a", -1},
        {"abc", "abd", -1},
        // Bytes from 0x80 on come after ASCII, so the comparison must not be signed.
        {"z", "\x80", -1},
        {"~", "\xE9", -1},
        {"\xE9", "\xFF", -1},
        {"a\x7F", "a\x80", -1},
        // Leading blanks count.
        {" b", "a", -1},
        {" a", "a", -1},
        // Blanks inside a text count; only trailing ones are dropped.
        {"a b", "ab", -1},
        // A dropped trailing blank would otherwise sort after a control code.
        {"a ", "a\x01", -1},
    };
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(test::Escaped(c.a) + " vs " + test::Escaped(c.b));
        EXPECT_EQ(Sign(CompareText(c.a, c.b)), c.sign);
        EXPECT_EQ(Sign(CompareText(c.b, c.a)), -c.sign);
        EXPECT_EQ(TextLess(c.a, c.b), c.sign < 0);
        EXPECT_EQ(TextLess(c.b, c.a), c.sign > 0);
    }
}

} // namespace
} // namespace corvane
