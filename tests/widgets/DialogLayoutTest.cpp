// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/DialogLayout.h"

#include "widgets/DialogUnits.h"
#include "widgets/TextFit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace corvane;

namespace {

using L = DialogLayout;

// Two fonts of different units, so that a rule is not right in one by luck.
std::vector<QFont> TwoFonts()
{
    // Pixel sizes do not depend on the screen's resolution, and a later test doubles
    // font.pixelSize(), which is -1 for a font sized in points.
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(11);
    QFont large(QStringLiteral("DejaVu Sans Mono"));
    large.setPixelSize(23);
    return {small, large};
}

// A window designed 100 x 80 units, its one control at 10, 20, 30 x 8.
struct RuleCase {
    // Goes to SCOPED_TRACE, so a failure tells which rule broke.
    const char *name;
    // One flag or several joined with |, handed to the layout entry unchanged.
    unsigned rule;
    // All three rectangles are in dialog units, so one table serves both fonts; the test turns
    // them into pixels with du.toPixels.
    QRect atDesign; // the window 100 x 80
    QRect atGrown;  // the window 120 x 110
    QRect atShrunk; // the window 90 x 75
};

// Growing adds 20 x 30 units and shrinking takes away 10 x 5. What sticks moves by that much, so x
// goes from 10 to 30 or 0; what stretches changes size instead, so a height of 8 becomes 38 or 3.
const RuleCase kRuleCases[] = {
    {"fixed", L::Fixed, {10, 20, 30, 8}, {10, 20, 30, 8}, {10, 20, 30, 8}},
    {"right", L::StickRight, {10, 20, 30, 8}, {30, 20, 30, 8}, {0, 20, 30, 8}},
    {"bottom", L::StickBottom, {10, 20, 30, 8}, {10, 50, 30, 8}, {10, 15, 30, 8}},
    {"both edges",
     L::StickRight | L::StickBottom,
     {10, 20, 30, 8},
     {30, 50, 30, 8},
     {0, 15, 30, 8}},
    {"width", L::StretchWidth, {10, 20, 30, 8}, {10, 20, 50, 8}, {10, 20, 20, 8}},
    {"height", L::StretchHeight, {10, 20, 30, 8}, {10, 20, 30, 38}, {10, 20, 30, 3}},
    {"width and height",
     L::StretchWidth | L::StretchHeight,
     {10, 20, 30, 8},
     {10, 20, 50, 38},
     {10, 20, 20, 3}},
    {"height, stuck right",
     L::StretchHeight | L::StickRight,
     {10, 20, 30, 8},
     {30, 20, 30, 38},
     {0, 20, 30, 3}},
    {"width, stuck to the bottom",
     L::StretchWidth | L::StickBottom,
     {10, 20, 30, 8},
     {10, 50, 50, 8},
     {10, 15, 20, 8}},
};

} // namespace

// Each case lays out a single control and checks it twice at each window size: as the rectangle
// unitsAt computes, and as the pixels place gives the widget.
TEST(DialogLayout, EachRuleFollowsItsEdgesInEveryFont)
{
    for (const QFont &font : TwoFonts()) {
        QWidget window;
        window.setFont(font);
        const DialogUnits du(font);
        for (const RuleCase &c : kRuleCases) {
            SCOPED_TRACE(c.name);
            auto *control = new QWidget(&window);
            const DialogLayout layout(QSize(100, 80), {{control, 10, 20, 30, 8, c.rule}});
            // A bare widget has no text to make room for, so the window needs no more than its
            // design, whatever the font.
            EXPECT_EQ(layout.fittedSize(du), QSize(100, 80));
            for (const auto &[size, expected] :
                 {std::pair{QSize(100, 80), c.atDesign}, std::pair{QSize(120, 110), c.atGrown},
                  std::pair{QSize(90, 75), c.atShrunk}}) {
                EXPECT_EQ(layout.unitsAt(du, size).at(0), expected);
                // The same layout is placed at three sizes in a row without going back to the
                // design. Each result has to come from the design rectangle, not from where the
                // control was last put: stuck right, x is 30 at width 120 and then 0 at width 90.
                layout.place(du, size);
                EXPECT_EQ(control->geometry(), du.toPixels(expected));
            }
            // The window lives on through all the cases, so each control is removed before the
            // next is made. The layout is still in scope here but must not be used once its
            // control is gone.
            delete control;
        }
    }
}

TEST(DialogLayout, AWiderTextMovesTheControlsAfterItAndWidensTheWindow)
{
    const QString longText = QStringLiteral("A text far wider than its place");
    for (const QFont &font : TwoFonts()) {
        QWidget window;
        window.setFont(font);
        const DialogUnits du(font);
        auto *first = new QPushButton(longText, &window);
        auto *second = new QPushButton(QStringLiteral("B"), &window);
        auto *right = new QPushButton(QStringLiteral("C"), &window);
        auto *stretch = new QWidget(&window);
        // With 0 as the design width, the result is what the text alone asks for, in units.
        const int wide = FittedWidth(du, first, 0);
        // The sums below hold only if the first text overflows its 20 units and the second fits in
        // them. ASSERT stops the test if a font makes that untrue.
        ASSERT_GT(wide, 20);
        const int narrow = FittedWidth(du, second, 0);
        ASSERT_LT(narrow, 20);

        // A row: a text button, one after it, and one stuck right 4 units clear.
        const DialogLayout row(QSize(100, 40),
                               {
                                   {first, 5, 5, 20, 10, L::Fixed, L::Fit::Design},
                                   {second, 25, 5, 20, 10, L::Fixed, L::Fit::Design, first},
                                   {right, 75, 5, 20, 10, L::StickRight, L::Fit::Design, second, 4},
                                   {stretch, 5, 20, 90, 10, L::StretchWidth},
                               });
        // Left margin, long button, second button, clear space, right button and right margin. If
        // wide is 60 that makes 114; if it is 40 it makes 94, and the design width of 100 wins.
        const int grownWidth = std::max(100, 5 + wide + 20 + 4 + 20 + 5);
        EXPECT_EQ(row.fittedSize(du), QSize(grownWidth, 40));
        // The rectangles come in the order in which the controls were listed.
        const std::vector<QRect> rects = row.unitsAt(du, row.fittedSize(du));
        EXPECT_EQ(rects[0], QRect(5, 5, wide, 10));
        EXPECT_EQ(rects[1], QRect(5 + wide, 5, 20, 10)) << "moved along";
        // The distance to the window's right edge is the design's, 100 - 75 = 25, however wide the
        // window gets.
        EXPECT_EQ(rects[2], QRect(grownWidth - 25, 5, 20, 10)) << "still stuck right";
        EXPECT_EQ(rects[3], QRect(5, 20, grownWidth - 10, 10));
        // Resizable windows keep only the texts whole: the stretching
        // control may become as narrow as nothing.
        EXPECT_EQ(row.minimumWidth(du), 5 + wide + 20 + 4 + 20 + 5);

        // A short text keeps the design, so nothing moves.
        first->setText(QStringLiteral("A"));
        // The layout was built with the long text and still gives the design size now, so texts
        // are measured at each call and not once in the constructor.
        EXPECT_EQ(row.fittedSize(du), QSize(100, 40));
        EXPECT_EQ(row.unitsAt(du, QSize(100, 40))[1], QRect(25, 5, 20, 10));
    }
}

TEST(DialogLayout, ColumnsShareTheirEdgeAndTextsTheirWidth)
{
    for (const QFont &font : TwoFonts()) {
        QWidget window;
        window.setFont(font);
        const DialogUnits du(font);
        auto *shortLabel = new QPushButton(QStringLiteral("A"), &window);
        auto *longLabel = new QPushButton(QStringLiteral("A label wider than its column"), &window);
        auto *box1 = new QWidget(&window);
        auto *box2 = new QWidget(&window);
        auto *button = new QPushButton(QStringLiteral("B"), &window);
        auto *path = new QWidget(&window);
        auto *lookUp = new QPushButton(QStringLiteral("A button wider than its place"), &window);
        auto *own = new QPushButton(QStringLiteral("Own"), &window);
        // The longer label sets the width of the whole first column, so nearly every expected
        // value below is built on it.
        const int text = FittedWidth(du, longLabel, 0);
        ASSERT_GT(text, 20);

        // The last number of an entry is its column: the labels share 1, the boxes and the button
        // share 2. The button names no control before it, so only its column can move it.
        const DialogLayout layout(
            QSize(100, 70),
            {
                {shortLabel, 3, 2, 20, 10, L::Fixed, L::Fit::Column, nullptr, 0, 1},
                {longLabel, 3, 15, 20, 10, L::Fixed, L::Fit::Column, nullptr, 0, 1},
                {box1, 25, 2, 72, 10, L::StretchWidth, L::Fit::None, shortLabel, 2, 2},
                {box2, 25, 15, 72, 10, L::StretchWidth, L::Fit::None, longLabel, 2, 2},
                {button, 25, 28, 20, 10, L::Fixed, L::Fit::Text, nullptr, 0, 2},
                {path, 3, 41, 80, 10, L::StretchWidth},
                {lookUp, 86, 41, 11, 10, L::StickRight, L::Fit::Design, path, 3},
                {own, 3, 55, 40, 0, L::OwnSize},
            });
        const QSize size = layout.fittedSize(du);
        // At the design the label takes 20, and 3 + 20 + 2 + 72 + 3 is the 100 of the window. The
        // wide lookUp button adds nothing, because the path beside it can give up width.
        EXPECT_EQ(size, QSize(3 + text + 2 + 72 + 3, 70));
        const std::vector<QRect> rects = layout.unitsAt(du, size);
        EXPECT_EQ(rects[0], QRect(3, 2, text, 10)) << "as wide as the widest";
        EXPECT_EQ(rects[1], QRect(3, 15, text, 10));
        EXPECT_EQ(rects[2], QRect(5 + text, 2, 72, 10)) << "moved with its column";
        EXPECT_EQ(rects[3], QRect(5 + text, 15, 72, 10));
        // Fit::Text takes the text's width even where that is less than the design's 20;
        // Fit::Design would have kept the 20.
        EXPECT_EQ(rects[4], QRect(5 + text, 28, FittedWidth(du, button, 0), 10));
        const int lookUpWidth = FittedWidth(du, lookUp, 0);
        // The right edge stays 3 units from the window's, as in the design where 86 + 11 = 97, so
        // extra width has to come off the left.
        EXPECT_EQ(rects[6], QRect(size.width() - 3 - lookUpWidth, 41, lookUpWidth, 10))
            << "grows leftwards";
        // One 3 is the path's own left edge, the other the space kept before the button. At the
        // design this is 86 - 3 - 3 = 80.
        EXPECT_EQ(rects[5], QRect(3, 41, rects[6].x() - 3 - 3, 10)) << "ends short of it";

        layout.place(du, size);
        // OwnSize takes only its position from the units. The size is the widget's sizeHint in
        // pixels, so the 40 x 0 of the entry does not show, and position and size are checked
        // apart.
        EXPECT_EQ(own->pos(), QPoint(du.toPixelsX(3), du.toPixelsY(55)));
        EXPECT_EQ(own->size(), own->sizeHint());
        EXPECT_EQ(box2->geometry(), du.toPixels(rects[3]));
    }
}

// A label names the control after it on its line; a label after a control, or
// one that already names another control, is left as it is.
TEST(DialogLayout, ALabelBecomesTheBuddyOfTheControlAfterIt)
{
    QWidget window;
    auto *label = new QLabel(QStringLiteral("Name:"), &window);
    auto *edit = new QLineEdit(&window);
    auto *note = new QLabel(QStringLiteral("(up to 31)"), &window);
    auto *named = new QLabel(QStringLiteral("&Page:"), &window);
    auto *page = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    // Has to come before the layout is built, since the constructor is what sets the buddies: no
    // other method of the layout is called in this test.
    named->setBuddy(page);
    const DialogLayout layout(QSize(100, 40),
                              {
                                  {label, 2, 2, 20, 10},
                                  {edit, 24, 2, 40, 10, L::Fixed, L::Fit::None, label},
                                  {note, 66, 2, 30, 10, L::Fixed, L::Fit::None, edit},
                                  {named, 2, 15, 20, 10},
                                  {page, 24, 15, 40, 10},
                                  {other, 66, 15, 30, 10, L::Fixed, L::Fit::None, named},
                              });
    EXPECT_EQ(label->buddy(), edit);
    EXPECT_EQ(note->buddy(), nullptr);
    // The entry for other names this label as the control before it, which would make other its
    // buddy had it not had one already.
    EXPECT_EQ(named->buddy(), page);
}

// A box in a font taller than its window's grows with its row; the rows
// below move down by as much, what stretches or sticks to the bottom
// follows the window, and the window grows.
TEST(DialogLayout, ABoxInATallerFontGrowsItsRowAndMovesTheRowsBelow)
{
    for (const QFont &font : TwoFonts()) {
        QWidget window;
        window.setFont(font);
        const DialogUnits du(font);
        auto *label = new QLabel(QStringLiteral("Name:"), &window);
        auto *edit = new QLineEdit(&window);
        auto *combo = new QComboBox(&window);
        auto *notes = new QWidget(&window);
        auto *button = new QPushButton(QStringLiteral("OK"), &window);
        const DialogLayout layout(QSize(100, 80),
                                  {{label, 2, 2, 20, 10},
                                   {edit, 24, 2, 70, 10, L::StretchWidth},
                                   {combo, 24, 15, 70, 10, L::StretchWidth},
                                   {notes, 24, 28, 70, 36, L::StretchWidth | L::StretchHeight},
                                   {button, 24, 67, 20, 10, L::StickBottom}});
        // In the window's own font the design holds.
        EXPECT_EQ(FittedHeight(du, edit, 10), 10);
        EXPECT_EQ(layout.fittedSize(du), QSize(100, 80));

        QFont tall = font;
        tall.setPixelSize(font.pixelSize() * 2);
        // Only the boxes get the tall font. The window keeps its own, so du stays valid and the
        // growth can be counted in the same units as the design.
        edit->setFont(tall);
        combo->setFont(tall);
        // What each box needs beyond its 10 units, which is how far its row pushes down everything
        // below it.
        const int first = FittedHeight(du, edit, 10) - 10;
        const int second = FittedHeight(du, combo, 10) - 10;
        ASSERT_GT(first, 0);
        ASSERT_GT(second, 0);
        const QSize size = layout.fittedSize(du);
        // The growth of both rows adds up: with 6 and 8 units the window would become 94 high.
        EXPECT_EQ(size, QSize(100, 80 + first + second));
        const std::vector<QRect> at = layout.unitsAt(du, size);
        // The label's font did not change; it gets taller because it shares the row with the edit.
        EXPECT_EQ(at[0], QRect(2, 2, 20, 10 + first));
        EXPECT_EQ(at[1], QRect(24, 2, 70, 10 + first));
        // Moved by the growth of the row above, and taller by its own.
        EXPECT_EQ(at[2], QRect(24, 15 + first, 70, 10 + second));
        // The height stays 36 although this control stretches, because the window grew by just
        // what the rows above took up.
        EXPECT_EQ(at[3], QRect(24, 28 + first + second, 70, 36));
        // Sticking to the bottom and lying below the grown rows both ask for the same shift, and
        // it must be applied once, not twice.
        EXPECT_EQ(at[4], QRect(24, 67 + first + second, 20, 10));
        layout.place(du, size);
        // Checked in pixels as well: a full line of the tall font fits into the placed box.
        EXPECT_GE(edit->height(), QFontMetrics(tall).height());
    }
}
