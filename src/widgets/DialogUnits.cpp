// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/DialogUnits.h"

#include <QFont>
#include <QFontMetrics>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace corvane {

namespace {

int AverageCharWidth(const QFontMetrics &metrics)
{
    static const QString kAlphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Adding half of 52 rounds to the nearest pixel: an advance of 390 gives 416 / 52 = 8, one of
    // 389 gives 7.
    return (metrics.horizontalAdvance(kAlphabet) + 26) / 52;
}

} // namespace

DialogUnits::DialogUnits(const QFont &font)
    : DialogUnits(AverageCharWidth(QFontMetrics(font)), QFontMetrics(font).height())
{
}

// A font without metrics must not make the units vanish or divide by zero.
DialogUnits::DialogUnits(int baseX, int baseY)
    : m_baseX(std::max(1, baseX)), m_baseY(std::max(1, baseY))
{
}

int DialogUnits::mulDiv(int number, int numerator, int denominator)
{
    // The conversions below never get here: they divide by 4, by 8 or by a base of at least 1.
    if (denominator == 0)
        return -1;
    // Multiplied in 64 bits, as the product of two ints may not fit in one.
    const qint64 product = qint64(number) * numerator;
    const qint64 half = denominator / 2;
    // Division truncates, so half is added away from zero: 35 / 4 becomes 37 / 4 = 9, and -35 / 4
    // becomes -37 / 4 = -9. Half carries the denominator's sign, which keeps this right for a
    // negative one.
    const bool negative = (product < 0) != (denominator < 0);
    const qint64 result = (negative ? product - half : product + half) / denominator;
    return int(std::clamp<qint64>(result, INT_MIN, INT_MAX));
}

int DialogUnits::toPixelsX(int du) const
{
    return mulDiv(du, m_baseX, 4);
}
int DialogUnits::toPixelsY(int du) const
{
    return mulDiv(du, m_baseY, 8);
}
int DialogUnits::fromPixelsX(int px) const
{
    return mulDiv(px, 4, m_baseX);
}
int DialogUnits::fromPixelsY(int px) const
{
    return mulDiv(px, 8, m_baseY);
}

QRect DialogUnits::toPixels(const QRect &du) const
{
    // The size is converted by itself and not from the edges, so equal controls stay equal in
    // pixels wherever they stand.
    return QRect(toPixelsX(du.x()), toPixelsY(du.y()), toPixelsX(du.width()),
                 toPixelsY(du.height()));
}

QSize DialogUnits::toPixels(const QSize &du) const
{
    return QSize(toPixelsX(du.width()), toPixelsY(du.height()));
}

void DialogUnits::place(QWidget *widget, int x, int y, int w, int h) const
{
    if (!widget)
        return;
    const QWidget *parent = widget->parentWidget();
    // The parent's font decides here; this object's own bases are not used.
    const DialogUnits units(parent ? parent->font() : widget->font());
    widget->setGeometry(units.toPixels(QRect(x, y, w, h)));
}

} // namespace corvane
