#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <cstdint>

namespace corvane {

// Data-less notifications from the record browser to the frame.
enum FrameEvent : int { kBrowserOpened = 1025, kBrowserClosed = 1026 };

static_assert(int(kBrowserOpened) >= int(QEvent::User) &&
              int(kBrowserClosed) <= int(QEvent::MaxUser));

// DocumentState::frameThread holds the frame's QObject address; the frame
// clears it before it goes away, so a late notification is dropped.
inline std::uintptr_t FrameIdentity(QObject *frame)
{
    return reinterpret_cast<std::uintptr_t>(frame);
}

// Queued: the frame handles the notification later in its own loop.
inline void PostFrameEvent(std::uintptr_t frameThread, FrameEvent event)
{
    if (frameThread == 0)
        return;
    QCoreApplication::postEvent(reinterpret_cast<QObject *>(frameThread),
                                new QEvent(static_cast<QEvent::Type>(event)));
}

} // namespace corvane
