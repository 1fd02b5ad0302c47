// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ListColumns.h"

#include "widgets/DialogUnits.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace corvane {
namespace {

// A window of a large font with a two-column list of a small one, so that
// an indent taken from the list's font shows.
class ListColumnsTest : public ::testing::Test {
protected:
    // The model has to be set before the sections are resized, as the header has no sections until
    // then. The last one must not stretch, or it would not keep its 100 pixels. The texts are
    // upright bars, so a scan along the middle of a row is sure to meet ink.
    void SetUp() override
    {
        window.setFont(QFont(QStringLiteral("MS Sans Serif"), 20));
        window.resize(400, 300);
        list = new QTreeView(&window);
        list->setFont(QFont(QStringLiteral("MS Sans Serif"), 9));
        list->setGeometry(10, 10, 380, 280);
        list->setRootIsDecorated(false);
        list->header()->setStretchLastSection(false);
        model.setColumnCount(2);
        for (const char *text : {"||||", "||||", "||||"})
            model.appendRow({new QStandardItem(QString::fromLatin1(text)),
                             new QStandardItem(QString::fromLatin1(text))});
        list->setModel(&model);
        list->header()->resizeSection(0, 120);
        list->header()->resizeSection(1, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Takes the viewport without the header, so pixels, visualRect and mouse positions all share
    // one origin.
    QImage shown() const { return list->viewport()->grab().toImage(); }
    int rowMiddle(int row) const { return list->visualRect(model.index(row, 0)).center().y(); }
    // The last pixel that still belongs to the column: 119 for the first, which is 120 wide, and
    // 219 for the second.
    int right(int column) const
    {
        return list->header()->sectionViewportPosition(column) +
               list->header()->sectionSize(column) - 1;
    }
    // The first pixel from the left of the row that is darker than its
    // background: where the text begins.
    static int inkStart(const QImage &image, int y)
    {
        // The leftmost pixel stands for the background, so this works only while the text does not
        // begin at x = 0.
        const QRgb background = image.pixel(0, y);
        for (int x = 0; x < image.width(); ++x) {
            // The 60 keeps faint smoothing at the edge of a letter from counting: on white, 255, a
            // pixel must be darker than 195.
            if (qGray(image.pixel(x, y)) + 60 < qGray(background))
                return x;
        }
        // No ink in this row; callers must check before computing with it.
        return -1;
    }
    // A press reports its own button as held, a move whatever the event before it left held, and a
    // release none. Moves therefore count as a drag only between a press and its release, and the
    // order of calls matters.
    void send(QEvent::Type type, Qt::MouseButton button, QPoint at)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                      : type == QEvent::MouseMove        ? m_held
                                                                         : Qt::MouseButtons(button);
        QMouseEvent event(type, at, list->viewport()->mapToGlobal(at), button, held, {});
        QApplication::sendEvent(list->viewport(), &event);
        m_held = held;
    }

    QWidget window;
    // Owned by the window, its parent.
    QTreeView *list = nullptr;
    QStandardItemModel model;
    Qt::MouseButtons m_held;
};

TEST_F(ListColumnsTest, EachColumnHasItsRightBorderInTheBody)
{
    // Taken before ListColumns is attached, so any pixel that differs later is its doing.
    const QImage plain = shown();
    new ListColumns(list);
    const QImage drawn = shown();
    for (int row : {0, 2}) {
        for (int column : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
            const QPoint border(right(column), rowMiddle(row));
            EXPECT_NE(drawn.pixel(border), plain.pixel(border));
            // Only the border: the cell just left of it keeps its colour.
            EXPECT_EQ(drawn.pixel(border - QPoint(3, 0)), plain.pixel(border - QPoint(3, 0)));
        }
    }
}

TEST_F(ListColumnsTest, TextStartsOneUnitOfTheWindowsFontIn)
{
    const int y = rowMiddle(1);
    const int plainStart = inkStart(shown(), y);
    ASSERT_GE(plainStart, 0);
    new ListColumns(list);
    const int start = inkStart(shown(), y);
    // The space the style itself leaves before the text, which the indent replaces and does not
    // add to. With a unit of 5 pixels and a margin of 3, the text moves by 2.
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    // The units are those of the window's font; the list's smaller font would give a smaller
    // indent.
    EXPECT_EQ(start - plainStart, DialogUnits(window.font()).toPixelsX(1) - margin);
}

TEST_F(ListColumnsTest, ABorderDraggedInTheBodySizesItsColumnAndNothingElseDoes)
{
    // A hidden header still keeps the section sizes, but leaves no border to drag except those in
    // the body.
    list->setHeaderHidden(true);
    new ListColumns(list);
    ListColumns::LetBordersBeDragged(list);
    list->setCurrentIndex(model.index(2, 0));
    // The presses land in row 0 while row 2 is current, so a press that reaches the selection
    // shows as a change of row.
    const int y = rowMiddle(0);

    // The width changes by how far the pointer travels, not to where it is: from -2 to -80 is 78
    // pixels, so 120 becomes 42. Starting at 1 and going to -500 would give less than nothing, so
    // the header's minimum holds.
    const struct {
        const char *name;
        Qt::MouseButton button;
        int from;  // offset from the first column's right border
        int to;    // where the pointer is let go, from the same border
        int width; // the first column's afterwards
        int row;   // the current row afterwards
    } cases[] = {
        {"on the border", Qt::LeftButton, 0, 40, 160, 2},
        {"just beside it, the border follows", Qt::LeftButton, -2, -80, 42, 2},
        {"not narrower than the header allows", Qt::LeftButton, 1, -500,
         list->header()->minimumSectionSize(), 2},
        {"in a cell it selects", Qt::LeftButton, -40, 30, 120, 0},
        {"with the right button it selects", Qt::RightButton, 0, 40, 120, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have left another width, and the border below is worked out from
        // this one.
        list->header()->resizeSection(0, 120);
        list->setCurrentIndex(model.index(2, 0));
        // The first pixel of the next column, x = 120, so an offset of 0 lies just right of the
        // line and -2 still inside the first column.
        const int border = right(0) + 1;
        send(QEvent::MouseButtonPress, c.button, QPoint(border + c.from, y));
        send(QEvent::MouseMove, Qt::NoButton, QPoint(border + c.to, y));
        send(QEvent::MouseButtonRelease, c.button, QPoint(border + c.to, y));
        EXPECT_EQ(list->header()->sectionSize(0), c.width);
        EXPECT_EQ(list->currentIndex().row(), c.row);
    }
}

} // namespace
} // namespace corvane
