// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PrintPreviewWindow.h"

#include "pages/PageSource.h"
#include "support/ModalWindow.h"
#include "widgets/WindowKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <functional>
#include <map>
#include <utility>

namespace corvane {
namespace {

using test::As;
using test::ModalDriver;

// A print of `total` pages counted `perCall` pages a call, the first known
// from the start; each page has a dark bar, the lower the later the page.
class BarPages : public PageSource {
public:
    // `total` has to be at least 1, since one page counts as known from the start.
    BarPages(int total, int perCall) : m_total(total), m_perCall(perCall) {}

    QSizeF pageSize() const override { return {595, 842}; }
    int pageCount() const override { return m_counted; }
    bool counted() const override { return m_counted == m_total; }
    // The argument is ignored; the step is fixed by the constructor. The cap matters where the
    // step overshoots: 1 + 40 of 40 pages stays at 40, and counted() compares for equality.
    void countMore(int) override { m_counted = std::min(m_total, m_counted + m_perCall); }
    void paintPage(QPainter &painter, int index) override
    {
        // A page may be painted only once it is counted, so a window that jumps ahead has to count
        // first.
        EXPECT_GE(index, 0);
        EXPECT_LT(index, m_counted);
        // With 40 pages a band is 842 / 40 = 21.05 high, so the last bar starts at 820.95 and ends
        // at the page's foot. The bar leaves 40 white on either side, by which PageIn() finds the
        // page's full size even when a single page's bar fills its height.
        const double band = pageSize().height() / m_total;
        painter.fillRect(QRectF(40, band * index, 515, std::max(band, 6.0)), Qt::black);
        lastPainted = index;
        ++paints;
    }

    // -1 until a page is painted. Together with `paints` it tells which page was asked for last
    // and whether a picture was drawn anew.
    int lastPainted = -1;
    int paints = 0;

private:
    int m_total;
    int m_perCall;
    int m_counted = 1;
};

// Both the object name and the class have to match, otherwise the result is null and the failure
// names the child looked for.
template <class T> T *Find(QWidget &window, const char *name)
{
    auto *found = window.findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The box counts from 1, while PrintPreviewWindow::page() and BarPages count from 0.
QSpinBox *PageBox(QWidget &window)
{
    return Find<QSpinBox>(window, "previewPage");
}
QString PagesText(QWidget &window)
{
    return Find<QLabel>(window, "previewPages")->text();
}
QComboBox *Zoom(QWidget &window)
{
    return Find<QComboBox>(window, "previewZoom");
}
QScrollArea *Scroll(QWidget &window)
{
    return Find<QScrollArea>(window, "previewScroll");
}
// grab() draws the whole view, also what the scroll area cuts off, so a zoomed page can be
// measured in full.
QImage Picture(QWidget &window)
{
    return Find<QWidget>(window, "previewPageView")->grab().toImage();
}

// The white page in a picture of the view.
QRect PageIn(const QImage &picture)
{
    // Grows to the rectangle around all white pixels. It stays null if there are none, and
    // BarRow() then has no row to visit and gives -1.
    QRect page;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // The mask drops the alpha byte, so only the colour decides.
            if ((picture.pixel(x, y) & 0xffffff) == 0xffffff)
                page |= QRect(x, y, 1, 1);
        }
    }
    return page;
}

// The first row of the bar down the page's middle; -1 without one.
int BarRow(const QImage &picture)
{
    // Rows count from the page's top, not the picture's, so a margin around the page does not
    // shift them. The first page's bar starts at the very top, which makes 0 a valid find.
    const QRect page = PageIn(picture);
    for (int y = page.top(); y <= page.bottom(); ++y) {
        // A limit rather than pure black, because scaling can blend the bar's edge with the white.
        if (qGray(picture.pixel(page.center().x(), y)) < 30)
            return y - page.top();
    }
    return -1;
}

// Of(3, true) is "of 3" with an ellipsis for a count still running; Of(40, false) is plain "of
// 40".
QString Of(int pages, bool counting)
{
    return QStringLiteral("of %1").arg(pages) + (counting ? QStringLiteral("\u2026") : QString());
}

// The key goes to whatever has the focus, as a typed one would, so a script that moves the focus
// changes where later keys arrive. The assertion leaves only this helper, not the test that called
// it.
void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

// To the scroll area, where a real wheel's event arrives from the page: Qt
// passes a sent one on to no parent.
void Wheel(QWidget &window, int delta)
{
    QWidget *viewport = Scroll(window)->viewport();
    const QPointF at(viewport->width() / 2, 20);
    // Only the angle is given, no pixel distance. 120 is one notch of a usual wheel, and a
    // negative delta turns it down.
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
}

class PrintPreviewWindowTest : public ::testing::Test {
protected:
    // The driver has to exist before PreviewPages(), which gives its outcome only after the window
    // has closed. The script runs while the window is up, and each script here ends by closing it.
    PreviewOutcome run(PageSource &source, const std::function<void(PrintPreviewWindow &)> &script)
    {
        ModalDriver driver(As<PrintPreviewWindow>(script));
        return PreviewPages(source, &below);
    }
    void SetUp() override
    {
        below.resize(400, 300);
        below.show();
        // The preview must open over an active window; the test of early keys relies on `below`
        // being the active one at that moment.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&below));
    }

    QWidget below; // the window the preview opens over
};

TEST_F(PrintPreviewWindowTest, ShowsTheFirstPageAtOnceAndCountsOnWhileItIsUp)
{
    // One page a call makes the count take 39 calls, enough to watch it in progress.
    BarPages source(40, 1);
    run(source, [&](PrintPreviewWindow &window) {
        EXPECT_EQ(window.objectName(), "printPreview");
        EXPECT_EQ(window.windowTitle(), "Print Preview");
        EXPECT_TRUE(window.isModal());
        const QRect screen = window.screen()->availableGeometry();
        EXPECT_GT(window.height(), screen.height() / 2);
        EXPECT_LT(window.width(), window.height());

        // If the count were already finished here, the loop below would check nothing.
        ASSERT_FALSE(source.counted());
        EXPECT_EQ(source.lastPainted, 0);
        EXPECT_EQ(PageBox(window)->value(), 1);
        EXPECT_GE(BarRow(Picture(window)), 0);
        // With the focus on the scroll area, Page Up, Home and the like are not taken by the page
        // box.
        EXPECT_EQ(QApplication::focusWidget(), Scroll(window));
        // Noted after the picture above was taken, so that whatever painting this needed is
        // already included.
        const int paints = source.paints;
        // The limit on turns makes a stalled count fail at the assertion after the loop instead of
        // hanging the test.
        int seen = 0;
        while (!source.counted() && seen < 10000) {
            // The label and the box's limit have to keep step with the count at each turn, not
            // just at its end.
            EXPECT_EQ(PagesText(window), Of(source.pageCount(), true));
            EXPECT_EQ(PageBox(window)->maximum(), source.pageCount());
            QCoreApplication::processEvents();
            ++seen;
        }
        ASSERT_TRUE(source.counted());
        // One more turn, so that work the last count left in the event queue is done before the
        // label is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(PagesText(window), Of(40, false));
        EXPECT_EQ(PageBox(window)->maximum(), 40);
        // Neither the count nor another look paints the page again.
        Picture(window);
        // The grab above drew the view again, yet paintPage() was not called: the page's picture
        // has to be kept between draws.
        EXPECT_EQ(source.paints, paints);
        EXPECT_EQ(source.lastPainted, 0);
        Key(Qt::Key_Escape);
    });
}

TEST_F(PrintPreviewWindowTest, KeysButtonsAndThePageBoxShowThatPage)
{
    // The first call counts all the pages, so the keys below move among known pages only.
    BarPages source(40, 40);
    struct Case {
        const char *what;
        std::function<void(PrintPreviewWindow &)> act;
        int page; // 0-based
    };
    // The code is captured by value, because the returned function runs after this call has ended.
    const auto key = [](int code) { return [code](PrintPreviewWindow &) { Key(code); }; };
    const auto click = [](const char *name) {
        return [name](PrintPreviewWindow &window) {
            QTest::mouseClick(Find<QToolButton>(window, name), Qt::LeftButton);
        };
    };
    // The order matters, as each case starts from the page the one before left: Page Down goes 0
    // to 1, again to 2, and Page Up back to 1. The page box comes last because it keeps the focus,
    // and later keys would go to it.
    const Case cases[] = {
        {"Page Down", key(Qt::Key_PageDown), 1},
        {"Page Down again", key(Qt::Key_PageDown), 2},
        {"Page Up", key(Qt::Key_PageUp), 1},
        {"next", click("previewNext"), 2},
        {"previous", click("previewPrevious"), 1},
        {"End", key(Qt::Key_End), 39},
        {"Page Down on the last", key(Qt::Key_PageDown), 39},
        {"Home", key(Qt::Key_Home), 0},
        {"Page Up on the first", key(Qt::Key_PageUp), 0},
        {"wheel down past the foot", [](PrintPreviewWindow &w) { Wheel(w, -120); }, 1},
        {"wheel up past the top", [](PrintPreviewWindow &w) { Wheel(w, 120); }, 0},
        {"page box",
         [](PrintPreviewWindow &window) {
             PageBox(window)->setFocus();
             // Selected first, so that the digits replace the number shown instead of joining it.
             // Typing 17 gives page 16, counted from 0.
             PageBox(window)->selectAll();
             QTest::keyClicks(PageBox(window), QStringLiteral("17"));
         },
         16},
    };
    run(source, [&](PrintPreviewWindow &window) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return source.counted(); }));
        QCoreApplication::processEvents();
        // Holds the bar's row for each page seen, starting with the first page, which the cases
        // leave and later return to.
        std::map<int, int> barRows{{0, BarRow(Picture(window))}};
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            c.act(window);
            EXPECT_EQ(window.page(), c.page);
            EXPECT_EQ(source.lastPainted, c.page);
            EXPECT_EQ(PageBox(window)->value(), c.page + 1);
            // At either end the button that would lead off the document is disabled.
            EXPECT_EQ(Find<QToolButton>(window, "previewPrevious")->isEnabled(), c.page > 0);
            EXPECT_EQ(Find<QToolButton>(window, "previewNext")->isEnabled(), c.page < 39);
            const int row = BarRow(Picture(window));
            EXPECT_GE(row, 0);
            // A page come back to has to show the same picture as before. The map is sorted by
            // page, so the loop after the cases compares 0, 1, 2, 16 and 39 in that order.
            if (barRows.count(c.page)) {
                EXPECT_EQ(row, barRows[c.page]);
            }
            barRows[c.page] = row;
        }
        // Each page's own picture: the later the page, the lower its bar.
        for (auto it = barRows.begin(); std::next(it) != barRows.end(); ++it)
            EXPECT_LT(it->second, std::next(it)->second) << it->first;
        Key(Qt::Key_Escape);
    });
}

TEST_F(PrintPreviewWindowTest, PagesNotYetCountedAreCountedOnDemand)
{
    struct Case {
        const char *what;
        int key;
        int presses;
    };
    // End needs the whole count at once; six times Page Down needs it a page at a time. One page a
    // call keeps both ahead of the background count.
    for (const Case c : {Case{"End", Qt::Key_End, 1}, Case{"Page Down", Qt::Key_PageDown, 6}}) {
        SCOPED_TRACE(c.what);
        BarPages source(40, 1);
        run(source, [&](PrintPreviewWindow &window) {
            // Makes sure that the target is still unknown: for End fewer than 40 pages, for Page
            // Down fewer than 6, where page 6 needs 7 counted.
            ASSERT_LT(source.pageCount(), c.presses == 1 ? 40 : c.presses);
            for (int i = 0; i < c.presses; ++i)
                Key(c.key);
            // A single press stands for the End case, whose target is the last page, 39. Otherwise
            // each press moves one page on from 0.
            const int page = c.presses == 1 ? 39 : c.presses;
            EXPECT_EQ(window.page(), page);
            EXPECT_EQ(source.lastPainted, page);
            EXPECT_EQ(PageBox(window)->value(), page + 1);
            // Page Down may leave the count unfinished, so the ellipsis is expected according to
            // the source's state.
            EXPECT_EQ(PagesText(window), Of(source.pageCount(), !source.counted()));
            if (c.key == Qt::Key_End) {
                EXPECT_TRUE(source.counted());
                EXPECT_FALSE(Find<QToolButton>(window, "previewNext")->isEnabled());
            }
            Key(Qt::Key_Escape);
        });
    }
}

TEST_F(PrintPreviewWindowTest, EachWayOutGivesItsOutcome)
{
    struct Case {
        const char *what;
        std::function<void(PrintPreviewWindow &)> act;
        PreviewOutcome outcome;
    };
    const auto button = [](const char *name) {
        return [name](PrintPreviewWindow &window) {
            QTest::mouseClick(Find<QPushButton>(window, name), Qt::LeftButton);
        };
    };
    // Each action closes the window by itself, so nothing is sent after it.
    const Case cases[] = {
        {"Escape", [](PrintPreviewWindow &) { Key(Qt::Key_Escape); }, PreviewOutcome::Closed},
        {"close box", [](PrintPreviewWindow &window) { window.close(); }, PreviewOutcome::Closed},
        {"Close", button("previewClose"), PreviewOutcome::Closed},
        {"Print...", button("previewPrint"), PreviewOutcome::Print},
        {"Ctrl+P", [](PrintPreviewWindow &) { Key(Qt::Key_P, Qt::ControlModifier); },
         PreviewOutcome::Print},
        {"Alt+P", [](PrintPreviewWindow &) { Key(Qt::Key_P, Qt::AltModifier); },
         PreviewOutcome::Print},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new source for each case, counted one page a call. It outlives the window, so that a
        // count carried on afterwards would show.
        BarPages source(40, 1);
        EXPECT_EQ(run(source, c.act), c.outcome);
        // The count stops with the window.
        const int counted = source.pageCount();
        // Runs the event loop for a while, which gives a timer left behind the chance to fire.
        QTest::qWait(20);
        EXPECT_EQ(source.pageCount(), counted);
    }
}

TEST_F(PrintPreviewWindowTest, KeysBeforeItIsActiveActOnNeitherWindow)
{
    int belowKeys = 0;
    // Page Down is bound in the window below as well, so a key that gets past the preview is
    // noticed.
    AddWindowKey(&below, QKeySequence(Qt::Key_PageDown), [&] { ++belowKeys; });
    BarPages source(40, 40);
    // Set only after the assertions in the timer hold, so the script can tell that the keys were
    // really sent in that state.
    bool early = false;
    // The window's first turn of its event loop: it is up but not yet active.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(qobject_cast<PrintPreviewWindow *>(QApplication::activeModalWidget()), nullptr);
        ASSERT_EQ(QApplication::activeWindow(), &below);
        early = true;
        // Each key would leave a trace if it acted: another page, another zoom, the outcome Print,
        // or a window closed before its script could look.
        const std::pair<int, Qt::KeyboardModifiers> keys[] = {
            {Qt::Key_PageDown, Qt::NoModifier},  {Qt::Key_End, Qt::NoModifier},
            {Qt::Key_Plus, Qt::ControlModifier}, {Qt::Key_P, Qt::ControlModifier},
            {Qt::Key_P, Qt::AltModifier},        {Qt::Key_Escape, Qt::NoModifier}};
        // Sent to the window below because that is still the active one, where the system would
        // deliver typed keys.
        for (const auto &[key, modifiers] : keys)
            QTest::keyClick(&below, Qt::Key(key), modifiers);
    });
    const PreviewOutcome outcome = run(source, [&](PrintPreviewWindow &window) {
        EXPECT_TRUE(early);
        EXPECT_EQ(window.page(), 0);
        EXPECT_EQ(source.lastPainted, 0);
        EXPECT_EQ(Zoom(window)->currentText(), "Fit Page");
        Key(Qt::Key_Escape);
    });
    // Closed comes from the script's own Escape; a Ctrl+P or Alt+P acted on would have given
    // Print.
    EXPECT_EQ(outcome, PreviewOutcome::Closed);
    EXPECT_EQ(belowKeys, 0);
}

TEST_F(PrintPreviewWindowTest, OnePageGoesNowhere)
{
    // One page of one is counted from the start, so no ellipsis ever shows.
    BarPages source(1, 1);
    run(source, [&](PrintPreviewWindow &window) {
        EXPECT_EQ(PagesText(window), Of(1, false));
        EXPECT_EQ(PageBox(window)->maximum(), 1);
        EXPECT_FALSE(Find<QToolButton>(window, "previewPrevious")->isEnabled());
        EXPECT_FALSE(Find<QToolButton>(window, "previewNext")->isEnabled());
        // The keys and both wheel directions are tried, since each has its own end of the document
        // to stop at.
        for (int key : {Qt::Key_PageDown, Qt::Key_End, Qt::Key_PageUp, Qt::Key_Home})
            Key(key);
        Wheel(window, -120);
        Wheel(window, 120);
        EXPECT_EQ(window.page(), 0);
        EXPECT_EQ(source.lastPainted, 0);
        EXPECT_GE(BarRow(Picture(window)), 0);
        Key(Qt::Key_Escape);
    });
}

TEST_F(PrintPreviewWindowTest, ZoomSetsThePicturesSize)
{
    BarPages source(40, 40);
    run(source, [&](PrintPreviewWindow &window) {
        QScrollArea *scroll = Scroll(window);
        const QSize room = scroll->viewport()->size();
        EXPECT_EQ(Zoom(window)->currentText(), "Fit Page");
        const QRect first = PageIn(Picture(window));
        // Between three quarters of the viewport's height and all of it: the page fits, but is not
        // needlessly small.
        EXPECT_LE(first.height(), room.height());
        EXPECT_GT(first.height(), room.height() * 3 / 4);

        // Wider and lower: the page fits the new height.
        window.resize(window.height() * 3 / 2, window.height() * 3 / 4);
        // The viewport gets its new size through the event loop, so measuring straight after the
        // resize could still see the old one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->viewport()->size() != room; }));
        QCoreApplication::processEvents();
        const QSize wide = scroll->viewport()->size();
        std::map<QString, QRect> pages;
        // Goes through each entry and notes the page's rectangle under the entry's own text, for
        // comparison here and in the key steps below.
        for (int i = 0; i < Zoom(window)->count(); ++i) {
            Zoom(window)->setCurrentIndex(i);
            QCoreApplication::processEvents();
            pages[Zoom(window)->currentText()] = PageIn(Picture(window));
        }
        const QRect fit = pages["Fit Page"];
        EXPECT_LT(fit.height(), first.height());
        EXPECT_LE(fit.height(), wide.height());
        EXPECT_GT(fit.height(), wide.height() * 3 / 4);
        const QRect width = pages["Fit Width"];
        EXPECT_GT(width.width(), fit.width());
        // The viewport is asked again instead of using `wide`, as a vertical scroll bar may have
        // narrowed it since.
        EXPECT_LE(width.width(), scroll->viewport()->width());
        EXPECT_GT(width.width(), scroll->viewport()->width() * 3 / 4);
        // The tolerance allows for whole pixels: a width of 297.5 drawn as 298 doubles to 596, one
        // more than 595.
        EXPECT_NEAR(pages["100%"].width(), 2 * pages["50%"].width(), 2);
        EXPECT_NEAR(pages["200%"].width(), 2 * pages["100%"].width(), 2);
        EXPECT_NEAR(pages["200%"].height(), 2 * pages["100%"].height(), 2);

        struct Step {
            int key;
            const char *zoom;
        };
        Zoom(window)->setCurrentIndex(3); // 100%
        // Run in sequence from 100%. The repeated 200% and 50% show that the steps stop at the
        // largest and smallest size, and Ctrl with the equals key enlarges just as Plus does.
        for (const Step s : {Step{Qt::Key_Plus, "200%"}, Step{Qt::Key_Plus, "200%"},
                             Step{Qt::Key_Minus, "100%"}, Step{Qt::Key_Minus, "50%"},
                             Step{Qt::Key_Minus, "50%"}, Step{Qt::Key_Equal, "100%"}}) {
            SCOPED_TRACE(s.zoom);
            Key(s.key, Qt::ControlModifier);
            EXPECT_EQ(Zoom(window)->currentText(), s.zoom);
            // The keys have to give the same size as choosing that entry in the box did.
            EXPECT_EQ(PageIn(Picture(window)).size(), pages[s.zoom].size());
        }
        // From a fit, the next size up or down.
        for (int key : {Qt::Key_Plus, Qt::Key_Minus}) {
            // Back to Fit Page each time, so that both directions start from the same size.
            Zoom(window)->setCurrentIndex(0);
            Key(key, Qt::ControlModifier);
            const int shown = PageIn(Picture(window)).width();
            // One comparison covers both keys: Plus has to give a page wider than the fit, Minus
            // one that is not.
            EXPECT_EQ(shown > fit.width(), key == Qt::Key_Plus) << shown;
        }
        Key(Qt::Key_Escape);
    });
}

TEST_F(PrintPreviewWindowTest, TheWheelScrollsAZoomedPageBeforeTurningIt)
{
    BarPages source(40, 40);
    run(source, [&](PrintPreviewWindow &window) {
        Zoom(window)->setCurrentIndex(4); // 200%
        // Lets the scroll area take in the new size, so that the bar's range below is the zoomed
        // page's.
        QCoreApplication::processEvents();
        QScrollBar *bar = Scroll(window)->verticalScrollBar();
        // Without room to scroll the first notch would turn the page, and the test would show
        // nothing about zoomed pages.
        ASSERT_GT(bar->maximum(), 0);
        Wheel(window, -120);
        EXPECT_EQ(window.page(), 0);
        EXPECT_GT(bar->value(), 0);
        // Straight to the foot, where the next notch down has nothing left to scroll and turns the
        // page.
        bar->setValue(bar->maximum());
        Wheel(window, -120);
        EXPECT_EQ(window.page(), 1);
        // Turning forward starts at the top of the new page, so reading carries on there.
        EXPECT_EQ(bar->value(), 0);
        Wheel(window, 120);
        EXPECT_EQ(window.page(), 0);
        // Turning back lands at the foot of the earlier page, the place next to the one just left.
        EXPECT_EQ(bar->value(), bar->maximum());
        Key(Qt::Key_Escape);
    });
}

} // namespace
} // namespace corvane
