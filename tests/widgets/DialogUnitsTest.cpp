// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/DialogUnits.h"

#include <QFont>
#include <QFontMetrics>
#include <QWidget>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace corvane {
namespace {

TEST(DialogUnits, BaseUnitsComeFromTheFontMetrics)
{
    for (int points : {8, 10, 14, 24}) {
        QFont font(QStringLiteral("MS Sans Serif"), points);
        const QFontMetrics metrics(font);
        // The mean advance over the 52 letters, kept as a fraction so that the rounding happens
        // once, in the comparison below.
        const double average = metrics.horizontalAdvance(QStringLiteral(
                                   "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                               52.0;
        const DialogUnits units(font);
        // Rounds to the nearest whole pixel, halves up: 6.5 gives 7.
        EXPECT_EQ(units.baseX(), int(std::floor(average + 0.5))) << points;
        EXPECT_EQ(units.baseY(), metrics.height()) << points;
        // Four horizontal units are one average character, eight vertical
        // units one line.
        EXPECT_EQ(units.toPixelsX(4), units.baseX());
        EXPECT_EQ(units.toPixelsY(8), units.baseY());
    }
    EXPECT_LT(DialogUnits(QFont(QStringLiteral("MS Sans Serif"), 8)).toPixelsX(100),
              DialogUnits(QFont(QStringLiteral("MS Sans Serif"), 24)).toPixelsX(100));
}

TEST(DialogUnits, RoundsLikeMulDiv)
{
    // Base units can be given directly, without a font. 7 is no multiple of 4 and 13 none of 8, so
    // most conversions leave a remainder to round.
    const DialogUnits units(7, 13);
    const struct {
        int du, pxX, pxY;
    } cases[] = {
        {0, 0, 0},    {1, 2, 2},    {2, 4, 3},    {3, 5, 5},       {4, 7, 7},
        {-1, -2, -2}, {-2, -4, -3}, {-3, -5, -5}, {100, 175, 163}, {-100, -175, -163},
    };
    for (const auto &c : cases) {
        // 2 * 7 / 4 = 3.5 becomes 4, and -2 becomes -4, not -3.
        EXPECT_EQ(units.toPixelsX(c.du), c.pxX) << c.du; // du * 7 / 4
        // 2 * 13 / 8 = 3.25 becomes 3, while 100 * 13 / 8 = 162.5 becomes 163.
        EXPECT_EQ(units.toPixelsY(c.du), c.pxY) << c.du; // du * 13 / 8
    }
    // 4 * 4 / 7 = 2.29, 9 * 4 / 7 = 5.14, 7 * 8 / 13 = 4.31, 13 * 8 / 13 = 8.
    EXPECT_EQ(units.fromPixelsX(4), 2);
    EXPECT_EQ(units.fromPixelsX(9), 5);
    EXPECT_EQ(units.fromPixelsX(-9), -5);
    EXPECT_EQ(units.fromPixelsY(7), 4);
    EXPECT_EQ(units.fromPixelsY(13), 8);
    // Halves go away from zero: 7 * 2 / 4 = 3.5.
    EXPECT_EQ(DialogUnits::mulDiv(7, 2, 4), 4);
    EXPECT_EQ(DialogUnits::mulDiv(-7, 2, 4), -4);
    EXPECT_EQ(DialogUnits::mulDiv(7, 2, -4), -4);
    // The product is 2^33 and the quotient 2^32; neither fits an int, so the result stops at
    // INT_MAX.
    EXPECT_EQ(DialogUnits::mulDiv(1 << 30, 8, 2), INT_MAX) << "no overflow";
}

TEST(DialogUnits, UnitsSurviveAPixelRoundTrip)
{
    // The way back is exact because a unit is at least one pixel here, 4 / 4 and 8 / 8 at the
    // smallest. With a base width of 1, one unit would round to 0 pixels and be lost.
    for (const DialogUnits &units : {DialogUnits(4, 8), DialogUnits(7, 16), DialogUnits(11, 21)}) {
        for (int du = -300; du <= 300; ++du) {
            ASSERT_EQ(units.fromPixelsX(units.toPixelsX(du)), du);
            ASSERT_EQ(units.fromPixelsY(units.toPixelsY(du)), du);
        }
    }
}

TEST(DialogUnits, FontWithoutMetricsStillHasUnits)
{
    // Zero is raised to 1, since fromPixels divides by the base: 10 * 4 / 1 = 40.
    const DialogUnits units(0, 0);
    EXPECT_EQ(units.baseX(), 1);
    EXPECT_EQ(units.baseY(), 1);
    EXPECT_EQ(units.fromPixelsX(10), 40);
}

TEST(DialogUnits, RectAndSize)
{
    const DialogUnits units(6, 16);
    // Position and size scale alike, across by 6 / 4 and down by 16 / 8: 10 becomes 15 and 20
    // becomes 40.
    EXPECT_EQ(units.toPixels(QRect(10, 20, 30, 40)), QRect(15, 40, 45, 80));
    EXPECT_EQ(units.toPixels(QSize(30, 40)), QSize(45, 80));
}

TEST(DialogUnits, PlaceUsesTheParentsFont)
{
    QWidget parent;
    parent.setFont(QFont(QStringLiteral("MS Sans Serif"), 20));
    auto *child = new QWidget(&parent);
    child->setFont(QFont(QStringLiteral("MS Sans Serif"), 7));
    const DialogUnits parentUnits(parent.font());
    // If both fonts gave the same pixels, the check below could not tell whose font was used.
    ASSERT_NE(parentUnits.toPixels(QRect(8, 8, 40, 16)),
              DialogUnits(child->font()).toPixels(QRect(8, 8, 40, 16)));

    // The object's own font does not matter.
    DialogUnits(9, 9).place(child, 8, 8, 40, 16);
    EXPECT_EQ(child->geometry(), parentUnits.toPixels(QRect(8, 8, 40, 16)));

    QWidget alone;
    alone.setFont(QFont(QStringLiteral("MS Sans Serif"), 12));
    DialogUnits(9, 9).place(&alone, 0, 0, 100, 50);
    // Without a parent the widget's own font counts, again not the 9 x 9 of the object. Only the
    // size is compared for a window of its own.
    EXPECT_EQ(alone.size(), DialogUnits(alone.font()).toPixels(QSize(100, 50)));
}

} // namespace
} // namespace corvane
