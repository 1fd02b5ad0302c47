// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace corvane {

// Data-less notifications from the record browser to the frame.
enum FrameEvent : int { kBrowserOpened = 1025, kBrowserClosed = 1026 };

static_assert(int(kBrowserOpened) >= int(QEvent::User) &&
              int(kBrowserClosed) <= int(QEvent::MaxUser));

// Queued: the frame handles the notification later in its own loop. Without
// a frame (none given, or gone) the notification is dropped.
inline void PostFrameEvent(QObject *frame, FrameEvent event)
{
    if (!frame)
        return;
    QCoreApplication::postEvent(frame, new QEvent(static_cast<QEvent::Type>(event)));
}

} // namespace corvane
