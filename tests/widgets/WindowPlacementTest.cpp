// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/WindowPlacement.h"

#include "platform/Profile.h"
#include "support/TestSupport.h"
#include "widgets/DialogUnits.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <memory>

namespace corvane {
namespace {

#ifdef Q_OS_WIN
// A macro and not a constant, so that it joins with the string literals next to it. Files created
// by a save are expected with this line end; tests that start from content with "\n" expect "\n"
// to stay.
#define NL "\r\n"
#else
#define NL "\n"
#endif

// A font unlike the application's, so units taken from the wrong font show.
QFont WindowFont()
{
    return QFont(QStringLiteral("MS Sans Serif"), 17);
}

// Gives each test its own ini file and windows that use WindowFont. Expected numbers come from
// DialogUnits itself, so these tests check which rectangle is stored and restored, not the
// conversion.
class WindowPlacementTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // If both fonts gave the same base width, units taken from the wrong font would go
        // unnoticed. A failure here keeps the test body from running.
        ASSERT_NE(DialogUnits(WindowFont()).baseX(), DialogUnits(QApplication::font()).baseX());
    }

    QString file() const { return path(QStringLiteral("corvane.ini")); }

    void setContent(const QByteArray &bytes) const { WriteFile(file(), bytes); }
    // Gives "<missing>" when no file has been written, which lets a test tell that apart from an
    // empty file.
    QByteArray content() const { return ReadFile(file()); }

    // The five placement lines of a section, as they must be written.
    static QByteArray placement(const char *maximize, const QRect &du)
    {
        // For "No" and (40, 36, 150, 90) the lines are Maximize=No, XPosit=40, YPosit=36,
        // Width=150 and Height=90. This order holds where the section is new; keys that already
        // exist keep their place.
        return QByteArray("Maximize=") + maximize + NL "XPosit=" + QByteArray::number(du.x()) +
               NL "YPosit=" + QByteArray::number(du.y()) +
               NL "Width=" + QByteArray::number(du.width()) +
               NL "Height=" + QByteArray::number(du.height()) + NL;
    }

    // Horizontal and vertical units have different sizes, so x and width go through one
    // conversion, y and height through the other.
    static QRect toUnits(const QRect &px)
    {
        const DialogUnits units(WindowFont());
        return QRect(units.fromPixelsX(px.x()), units.fromPixelsY(px.y()),
                     units.fromPixelsX(px.width()), units.fromPixelsY(px.height()));
    }

    static QRect toPixels(const QRect &du) { return DialogUnits(WindowFont()).toPixels(du); }

    // Window systems may apply a geometry late, so the window is returned only after it is exposed
    // and has the requested rectangle. EXPECT is used because ASSERT cannot leave a function that
    // returns a value.
    static std::unique_ptr<QWidget> shownWindow(const QRect &geometry)
    {
        auto window = std::make_unique<QWidget>();
        // Set before the window is shown, as the units of its placement are taken from this font.
        window->setFont(WindowFont());
        window->setGeometry(geometry);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->geometry() == geometry; }));
        return window;
    }

    static bool maximize(QWidget *window)
    {
        // The state can turn to maximized before the size follows, so the geometry must also have
        // left its normal value.
        const QRect normal = window->geometry();
        window->showMaximized();
        return QTest::qWaitFor(
            [&] { return window->isMaximized() && window->geometry() != normal; });
    }
};

// The geometry a window keeps when nothing is restored. It must differ from the stored placements,
// or a restore that did nothing would pass.
const QRect kStart(50, 60, 300, 200);

TEST_F(WindowPlacementTest, SavesTheNormalGeometryInDialogUnits)
{
    auto window = shownWindow(QRect(120, 90, 410, 305));
    SaveWindowPlacement(window.get(), "Main", file());
    // The whole file is compared, so an extra key or section fails too.
    EXPECT_EQ(content(), "[Main]" NL + placement("No", toUnits(QRect(120, 90, 410, 305))));
}

TEST_F(WindowPlacementTest, SavesAMaximizedWindowWithItsNormalGeometry)
{
    auto window = shownWindow(QRect(120, 90, 410, 305));
    ASSERT_TRUE(maximize(window.get()));
    // The state must be noted before the window is restored and the geometry measured after. In
    // the other order the file would say "No" or hold the size of the maximized window.
    SaveWindowPlacement(window.get(), "Main", file());
    EXPECT_EQ(content(), "[Main]" NL + placement("Yes", toUnits(QRect(120, 90, 410, 305))));
    EXPECT_FALSE(window->isMaximized()) << "the window is restored before it is measured";
}

TEST_F(WindowPlacementTest, MinimizedWindowWritesNothing)
{
    // These numbers are unlike the window's own, and Maximize is Yes, so any write would change
    // the bytes.
    const QByteArray before = "[Main]\nMaximize=Yes\nXPosit=5\nYPosit=6\nWidth=7\nHeight=8\n";
    setContent(before);
    auto window = shownWindow(kStart);
    window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); }));
    SaveWindowPlacement(window.get(), "Main", file());
    EXPECT_EQ(content(), before);
}

TEST_F(WindowPlacementTest, SavingChangesNoOtherKey)
{
    // [BrowseRecord] already has a Height, which must be replaced where it stands. The other four
    // keys are missing and go to the end of that section, before its blank line. The comment, the
    // other sections and RListFormat stay byte for byte.
    setContent("; settings\n[Global]\nTypeFace=Arial\nFontSize=9\n\n"
               "[BrowseRecord]\nRListFormat=40L(2)|M~Field~\nHeight=1\n\n"
               "[Main]\nInstapp.exe=C:\\Palm\\instapp.exe\n");
    auto window = shownWindow(QRect(120, 90, 410, 305));
    // Taken before the save from the same geometry that the save measures.
    const QRect du = toUnits(window->geometry());
    SaveWindowPlacement(window.get(), "BrowseRecord", file());
    EXPECT_EQ(content(), "; settings\n[Global]\nTypeFace=Arial\nFontSize=9\n\n"
                         "[BrowseRecord]\nRListFormat=40L(2)|M~Field~\nHeight=" +
                             QByteArray::number(du.height()) + "\nMaximize=No\nXPosit=" +
                             QByteArray::number(du.x()) + "\nYPosit=" + QByteArray::number(du.y()) +
                             "\nWidth=" + QByteArray::number(du.width()) +
                             "\n\n[Main]\nInstapp.exe=C:\\Palm\\instapp.exe\n");
}

// One stored section and what a window must look like after it is restored from there.
struct RestoreCase {
    const char *what;
    QByteArray section; // lines of [Main]
    bool startMaximized;
    bool fixed;    // minimumSize == maximumSize
    bool restored; // position and size come from the file, else kStart stays
    // The expected state after the restore, whatever the window started with.
    bool maximized;
};

TEST_F(WindowPlacementTest, RestoreFollowsTheStoredKeys)
{
    const QRect du(40, 36, 150, 90);
    // Has no Maximize line, so each case adds its own or tests its absence.
    const QByteArray full = "XPosit=40\nYPosit=36\nWidth=150\nHeight=90\n";
    // An XPosit that is 0, missing or not a number stops the whole restore, Maximize included. A 0
    // in YPosit or Width stops only the move and resize, so Maximize=Yes still acts. The value
    // must be exactly "Yes" apart from trailing blanks. A window that starts maximized takes the
    // stored state but keeps its own normal geometry.
    const RestoreCase cases[] = {
        {"normal", full + "Maximize=No\n", false, false, true, false},
        {"maximized", full + "Maximize=Yes\n", false, false, true, true},
        {"Yes with trailing blanks", full + "Maximize=Yes   \n", false, false, true, true},
        {"yes in small letters", full + "Maximize=yes\n", false, false, true, false},
        {"YES in capitals", full + "Maximize=YES\n", false, false, true, false},
        {"no Maximize key", full, false, false, true, false},
        {"XPosit 0 restores nothing", "XPosit=0\nYPosit=36\nWidth=150\nHeight=90\nMaximize=Yes\n",
         false, false, false, false},
        {"no XPosit restores nothing", "YPosit=36\nWidth=150\nHeight=90\nMaximize=Yes\n", false,
         false, false, false},
        {"XPosit not a number", "XPosit=left\nYPosit=36\nWidth=150\nHeight=90\nMaximize=Yes\n",
         false, false, false, false},
        {"XPosit 0 keeps a maximized window maximized",
         "XPosit=0\nYPosit=36\nWidth=150\nHeight=90\nMaximize=No\n", true, false, false, true},
        {"YPosit 0 still maximizes", "XPosit=40\nYPosit=0\nWidth=150\nHeight=90\nMaximize=Yes\n",
         false, false, false, true},
        {"Width 0 still maximizes", "XPosit=40\nYPosit=36\nWidth=0\nHeight=90\nMaximize=Yes\n",
         false, false, false, true},
        {"no Height", "XPosit=40\nYPosit=36\nWidth=150\nMaximize=No\n", false, false, false, false},
        {"maximized window is restored to normal", full + "Maximize=No\n", true, false, false,
         false},
        {"maximized window stays maximized", full + "Maximize=Yes\n", true, false, false, true},
    };
    for (const RestoreCase &c : cases) {
        setContent("[Main]\n" + c.section);
        auto window = shownWindow(kStart);
        if (c.startMaximized) {
            ASSERT_TRUE(maximize(window.get())) << c.what;
        }
        // The section in the file is [Main], so this also shows that its name is found without
        // regard to case.
        RestoreWindowPlacement(window.get(), "main", file());
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->isMaximized() == c.maximized; }))
            << c.what;
        // The normal geometry is compared because a maximized window's current one is that of the
        // screen. With YPosit=0 and Maximize=Yes, for example, the window is maximized and its
        // normal geometry is still kStart.
        const QRect expected = c.restored ? toPixels(du) : kStart;
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->normalGeometry() == expected; }))
            << c.what << ": " << window->normalGeometry().x() << "," << window->normalGeometry().y()
            << " " << window->normalGeometry().width() << "x" << window->normalGeometry().height();
        EXPECT_EQ(content(), "[Main]\n" + c.section) << "restoring writes nothing";
    }
}

TEST_F(WindowPlacementTest, FixedBorderWindowOnlyMoves)
{
    setContent("[EditCat]\nXPosit=40\nYPosit=36\nWidth=150\nHeight=90\nMaximize=No\n");
    // Only the corner is used; the 1 by 1 size merely completes the rectangle.
    const QPoint stored = toPixels(QRect(40, 36, 1, 1)).topLeft();
    // A window counts as fixed either by equal minimum and maximum sizes or by the window flag.
    // Both must take the stored position and keep their size.
    for (const bool byHint : {false, true}) {
        auto window = shownWindow(kStart);
        if (byHint) {
            window->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
            // Changing a window flag hides the window, so it has to be shown and awaited again.
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        } else {
            window->setFixedSize(kStart.size());
        }
        RestoreWindowPlacement(window.get(), "EditCat", file());
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return window->geometry() == QRect(stored, kStart.size());
        })) << (byHint ? "hint" : "fixed size");
    }
}

TEST_F(WindowPlacementTest, SaveThenRestoreBringsTheWindowBack)
{
    const QRect normal(133, 77, 421, 289);
    auto first = shownWindow(normal);
    ASSERT_TRUE(maximize(first.get()));
    // Saved while maximized, so the file holds Maximize=Yes together with the normal geometry.
    SaveWindowPlacement(first.get(), "UpRecord", file());
    QByteArray saved = content();

    auto second = shownWindow(kStart);
    RestoreWindowPlacement(second.get(), "UpRecord", file());
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->isMaximized(); }));
    // Leaving the maximized state brings out the normal geometry that the restore set.
    second->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !second->isMaximized(); }));
    // The state may change before the geometry does, so the window must also have left its start
    // position before it is measured.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->geometry() != kStart; }));

    // Dialog units are coarser than pixels: back within one unit.
    const DialogUnits units(WindowFont());
    // Each edge and size may be off by one unit of its own axis, since pixels were rounded to
    // units and back.
    const QRect back = second->geometry();
    EXPECT_LE(std::abs(back.x() - normal.x()), units.toPixelsX(1));
    EXPECT_LE(std::abs(back.y() - normal.y()), units.toPixelsY(1));
    EXPECT_LE(std::abs(back.width() - normal.width()), units.toPixelsX(1));
    EXPECT_LE(std::abs(back.height() - normal.height()), units.toPixelsY(1));

    // Once in dialog units, a placement is stable.
    SaveWindowPlacement(second.get(), "UpRecord", file());
    // The second window is no longer maximized, so that line alone may differ. The four numbers
    // must be the same although the pixels may have shifted.
    EXPECT_EQ(content(), saved.replace("Maximize=Yes", "Maximize=No"));
}

TEST_F(WindowPlacementTest, NegativePositionsRoundTrip)
{
    // A negative position is a real one, unlike an XPosit of 0, which restores nothing. There is
    // no Maximize line, so the save adds Maximize=No after the four keys, which keep their places.
    setContent("[Main]\nXPosit=-20\nYPosit=-8\nWidth=150\nHeight=90\n");
    auto window = shownWindow(kStart);
    RestoreWindowPlacement(window.get(), "Main", file());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window->geometry() == toPixels(QRect(-20, -8, 150, 90)); }));
    SaveWindowPlacement(window.get(), "Main", file());
    EXPECT_EQ(content(), "[Main]\nXPosit=-20\nYPosit=-8\nWidth=150\nHeight=90\nMaximize=No\n");
}

// Runs the same checks on windows inside an MDI area. There the placement is that of the
// subwindow, frame included, in the coordinates of the area's viewport.
class MdiPlacementTest : public WindowPlacementTest {
protected:
    void SetUp() override
    {
        WindowPlacementTest::SetUp();
        // The area lies away from the screen's origin, so screen coordinates stored by mistake
        // would differ from those in the area.
        m_area.setGeometry(200, 150, 900, 700);
        m_area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_area));
    }

    // The content widget of a new subwindow at the given geometry.
    QWidget *addChild(const QRect &geometry)
    {
        auto *content = new QWidget;
        content->setFont(WindowFont());
        // The area wraps the content in a subwindow and owns both, so tests never delete what
        // addChild returns.
        QMdiSubWindow *sub = m_area.addSubWindow(content);
        sub->setGeometry(geometry);
        sub->show();
        // The geometry is relative to the viewport only if that is the subwindow's parent.
        EXPECT_EQ(sub->parentWidget(), m_area.viewport());
        return content;
    }

    // Gives null for a widget whose parent is not a subwindow, so pass only what addChild
    // returned.
    static QMdiSubWindow *sub(QWidget *content)
    {
        return qobject_cast<QMdiSubWindow *>(content->parentWidget());
    }

    QMdiArea m_area;
};

TEST_F(MdiPlacementTest, SavesTheSubwindowInTheArea)
{
    const QRect geometry(30, 44, 360, 250);
    QWidget *child = addChild(geometry);
    // The content lies inside the subwindow's frame. If the two rectangles were equal, a save that
    // measured the content would pass unnoticed.
    ASSERT_NE(child->geometry(), geometry);
    SaveWindowPlacement(child, "BrowseRecord", file());
    EXPECT_EQ(content(), "[BrowseRecord]" NL + placement("No", toUnits(geometry)));
}

TEST_F(MdiPlacementTest, SavesAMaximizedSubwindowWithItsNormalGeometry)
{
    const QRect geometry(30, 44, 360, 250);
    QWidget *child = addChild(geometry);
    sub(child)->showMaximized();
    // The subwindow must really have grown, or its current geometry would pass for the normal one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sub(child)->geometry() != geometry; }));
    SaveWindowPlacement(child, "BrowseRecord", file());
    EXPECT_EQ(content(), "[BrowseRecord]" NL + placement("Yes", toUnits(geometry)));
}

TEST_F(MdiPlacementTest, MinimizedSubwindowWritesNothing)
{
    QWidget *child = addChild(QRect(30, 44, 360, 250));
    sub(child)->showMinimized();
    ASSERT_TRUE(sub(child)->isMinimized());
    SaveWindowPlacement(child, "BrowseRecord", file());
    // The test starts without a file, and a save that writes nothing must not create one.
    EXPECT_EQ(content(), "<missing>");
}

TEST_F(MdiPlacementTest, RestoresIntoTheArea)
{
    setContent("[BrowseRecord]\nMaximize=No\nXPosit=20\nYPosit=16\nWidth=150\nHeight=90\n"
               "[UpRecord]\nMaximize=Yes\nXPosit=24\nYPosit=20\nWidth=120\nHeight=80\n");
    QWidget *child = addChild(kStart);
    // Given the content here and the subwindow itself further down; both must lead to the same
    // subwindow.
    RestoreWindowPlacement(child, "BrowseRecord", file());
    // Checked without waiting, because Qt places subwindows itself and no window system is
    // involved.
    EXPECT_EQ(sub(child)->geometry(), toPixels(QRect(20, 16, 150, 90)));
    EXPECT_FALSE(sub(child)->isMaximized());

    QWidget *other = addChild(kStart);
    RestoreWindowPlacement(sub(other), "UpRecord", file());
    EXPECT_TRUE(sub(other)->isMaximized());
    // The stored rectangle shows only after the subwindow leaves the maximized state.
    sub(other)->showNormal();
    EXPECT_EQ(sub(other)->geometry(), toPixels(QRect(24, 20, 120, 80)));
}

TEST_F(MdiPlacementTest, FixedSubwindowContentOnlyMoves)
{
    setContent("[EditCat]\nMaximize=No\nXPosit=20\nYPosit=16\nWidth=150\nHeight=90\n");
    QWidget *child = addChild(kStart);
    // The content is fixed, not the subwindow around it, and that must be enough to keep the size.
    child->setFixedSize(child->size());
    // Read after the content is fixed, so a change that this causes in the subwindow is not blamed
    // on the restore.
    const QSize size = sub(child)->size();
    RestoreWindowPlacement(child, "EditCat", file());
    EXPECT_EQ(sub(child)->geometry(), QRect(toPixels(QRect(20, 16, 1, 1)).topLeft(), size));
}

TEST_F(MdiPlacementTest, SaveThenRestoreIsStable)
{
    QWidget *first = addChild(QRect(37, 51, 333, 222));
    SaveWindowPlacement(first, "BrowseRecord", file());
    const QByteArray saved = content();
    QWidget *second = addChild(kStart);
    RestoreWindowPlacement(second, "BrowseRecord", file());
    const QRect back = sub(second)->geometry();
    const DialogUnits units(WindowFont());
    EXPECT_LE(std::abs(back.x() - 37), units.toPixelsX(1));
    EXPECT_LE(std::abs(back.height() - 222), units.toPixelsY(1));
    SaveWindowPlacement(second, "BrowseRecord", file());
    // Neither subwindow is maximized, so the whole file must match, not just the numbers.
    EXPECT_EQ(content(), saved);
}

} // namespace
} // namespace corvane

namespace corvane {
namespace {

// A placement stored on another set of screens or at another scale comes
// back on a screen; the stored values stay until the window is closed.
TEST_F(WindowPlacementTest, RestoredWindowsComeBackOnAScreen)
{
    struct Case {
        const char *what;
        QByteArray stored;
        // Whether the stored size exceeds the screen and has to be cut down to it.
        bool shrunk;
    };
    // The first row fits a screen by size but lies far outside, so it may only be moved. The
    // second, 5000 by 4000 units, cannot fit and must take the size of the available area. Neither
    // has a Maximize line, so both stay normal windows.
    const Case cases[] = {
        {"OnAScreenThatIsGone", "[Main]\nXPosit=6000\nYPosit=4000\nWidth=150\nHeight=90\n", false},
        {"LargerThanTheScreen", "[Main]\nXPosit=10\nYPosit=10\nWidth=5000\nHeight=4000\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setContent(c.stored);
        auto window = shownWindow(kStart);
        RestoreWindowPlacement(window.get(), "Main", file());
        // Asked for after the restore, since the window may have changed screens. The available
        // area leaves out task bars and the like.
        const QRect available = window->screen()->availableGeometry();
        ASSERT_TRUE(QTest::qWaitFor([&] { return available.contains(window->geometry()); }))
            << window->geometry().x() << "," << window->geometry().y() << " "
            << window->geometry().width() << "x" << window->geometry().height();
        if (c.shrunk) {
            EXPECT_EQ(window->size(), available.size());
        } else {
            // Compared in units, as those are what was stored: the window was moved, yet it must
            // still measure 150 by 90.
            EXPECT_EQ(toUnits(window->geometry()).size(), QSize(150, 90));
        }
        // The corrected position must not reach the file: after the first case it still says
        // XPosit=6000.
        EXPECT_EQ(content(), c.stored);
    }
}

} // namespace
} // namespace corvane
