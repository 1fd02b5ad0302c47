// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/WindowPlacement.h"

#include "platform/Profile.h"
#include "platform/SettingsKeys.h"
#include "widgets/DialogUnits.h"

#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace corvane {

namespace {

struct Placed {
    QWidget *content; // its font gives the units
    QWidget *frame;   // the widget that is moved, sized and maximized
};

// An MDI child is placed through its subwindow, measured in the area's
// viewport; any other window is placed itself. A dialog owned by an MDI
// child is a window of its own, not that child.
Placed PlacedOf(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window))
        return {sub->widget() ? sub->widget() : sub, sub};
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
        sub && !window->isWindow())
        return {window, sub};
    return {window, window};
}

bool HasFixedBorder(const QWidget *widget)
{
    return widget->minimumSize() == widget->maximumSize() ||
           widget->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
}

void SetMaximized(QWidget *frame, bool maximized)
{
    const Qt::WindowStates state = frame->windowState();
    if (maximized)
        frame->setWindowState((state & ~(Qt::WindowMinimized | Qt::WindowFullScreen)) |
                              Qt::WindowMaximized);
    else if (state.testFlag(Qt::WindowMaximized))
        frame->setWindowState(state & ~Qt::WindowMaximized);
}

// A stored placement may come from another set of screens or another scale:
// a window larger than the screen it is on is shrunk to it, and one that
// shows less than half of itself is moved onto it. A window a little off an
// edge stays where the user put it.
void KeepOnScreen(QWidget *frame)
{
    if (!frame->isWindow())
        return;
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return;
    QRect geometry = frame->geometry();
    QScreen *best = nullptr;
    qint64 visible = 0;
    qint64 bestArea = -1;
    for (QScreen *screen : screens) {
        const QRect shared = screen->availableGeometry().intersected(geometry);
        const qint64 area = shared.isEmpty() ? 0 : qint64(shared.width()) * shared.height();
        visible += area;
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    if (bestArea <= 0)
        best = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen() : screens[0];
    const QRect available = best->availableGeometry();
    const QSize size = geometry.size().boundedTo(available.size());
    const bool shrink = size != geometry.size();
    const bool move = shrink || visible * 2 < qint64(geometry.width()) * geometry.height();
    if (!move)
        return;
    geometry.setSize(size);
    geometry.moveLeft(std::clamp(geometry.left(), available.left(),
                                 available.left() + available.width() - size.width()));
    geometry.moveTop(std::clamp(geometry.top(), available.top(),
                                available.top() + available.height() - size.height()));
    frame->setGeometry(geometry);
}

} // namespace

void SaveWindowPlacement(QWidget *window, const QString &section, const QString &fileName)
{
    if (!window)
        return;
    const Placed placed = PlacedOf(window);
    QWidget *frame = placed.frame;
    const bool maximized = frame->isMaximized();
    // A minimized window keeps the placement stored earlier; it is checked
    // first so that it is not shown again on its way out.
    if (frame->isMinimized())
        return;

    // A top-level window's normal geometry is known before the window
    // system has carried out the restore; an MDI subwindow restores at once.
    QRect normal = frame->isWindow() ? frame->normalGeometry() : QRect();
    if (maximized)
        SetMaximized(frame, false);
    if (!frame->isWindow() || normal.isNull())
        normal = frame->geometry();

    const DialogUnits units(placed.content->font());
    WriteProfileString(section, kMaximizeKey,
                       maximized ? QStringLiteral("Yes") : QStringLiteral("No"), fileName);
    WriteProfileInt(section, kXPositKey, units.fromPixelsX(normal.x()), fileName);
    WriteProfileInt(section, kYPositKey, units.fromPixelsY(normal.y()), fileName);
    WriteProfileInt(section, kWidthKey, units.fromPixelsX(normal.width()), fileName);
    WriteProfileInt(section, kHeightKey, units.fromPixelsY(normal.height()), fileName);
}

void RestoreWindowPlacement(QWidget *window, const QString &section, const QString &fileName)
{
    if (!window)
        return;
    if (ReadProfileInt(section, kXPositKey, QString(), fileName) == 0)
        return;
    const Placed placed = PlacedOf(window);
    QWidget *frame = placed.frame;
    const DialogUnits units(placed.content->font());

    if (!frame->isMaximized()) {
        const int x = ReadProfileInt(section, kXPositKey, QString(), fileName);
        const int y = ReadProfileInt(section, kYPositKey, QString(), fileName);
        if (x != 0 && y != 0) {
            const QPoint topLeft(units.toPixelsX(x), units.toPixelsY(y));
            if (HasFixedBorder(placed.content) || HasFixedBorder(frame)) {
                frame->setGeometry(QRect(topLeft, frame->size()));
            } else {
                const int w = ReadProfileInt(section, kWidthKey, QString(), fileName);
                const int h = ReadProfileInt(section, kHeightKey, QString(), fileName);
                if (w != 0 && h != 0)
                    frame->setGeometry(
                        QRect(topLeft, QSize(units.toPixelsX(w), units.toPixelsY(h))));
            }
        }
    }

    KeepOnScreen(frame);
    SetMaximized(frame, ReadProfileString(section, kMaximizeKey, QString(), fileName) ==
                            QStringLiteral("Yes"));
}

} // namespace corvane
