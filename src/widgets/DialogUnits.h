// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

class QFont;
class QWidget;

namespace corvane {

// Dialog units of a font: a horizontal unit is a quarter of the average
// character width, a vertical unit an eighth of the character height.
class DialogUnits {
public:
    explicit DialogUnits(const QFont &font);
    // Base units in pixels: the average character width and the height.
    DialogUnits(int baseX, int baseY);

    int baseX() const { return m_baseX; }
    int baseY() const { return m_baseY; }

    int toPixelsX(int du) const;
    int toPixelsY(int du) const;
    int fromPixelsX(int px) const;
    int fromPixelsY(int px) const;
    QRect toPixels(const QRect &du) const;
    QSize toPixels(const QSize &du) const;

    // Places the widget at x, y, w, h dialog units of its parent's font (its
    // own font when it has no parent), whatever font this object was made of.
    void place(QWidget *widget, int x, int y, int w, int h) const;

    // Rounds like the Windows MulDiv: to nearest, halves away from zero.
    static int mulDiv(int number, int numerator, int denominator);

private:
    int m_baseX;
    int m_baseY;
};

} // namespace corvane
