// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Cleanup.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

// Removes named files and folders when a signal ends the program. RemoveOnSignal and KeepOnSignal
// fill and free fixed slots, which RemoveNamed walks. OnSignal, once installed, either passes the
// signal number through a pipe to the event loop, where the deferred handler runs before
// EndBySignal, or removes everything itself and lets the signal take its default action. The slots
// and the two atomics are shared with the signal handler, which can interrupt the other code at
// any point.
constexpr std::size_t kSlots = 32;
constexpr std::size_t kPathSize = 4096;

// Fixed storage, so the handler touches no allocator.
struct Slot {
    std::atomic<bool> used{false};
    char path[kPathSize] = {};
};

Slot g_slots[kSlots];

std::atomic<int> g_deferWrite{-1}; // the pipe to the event loop, if any
std::atomic<bool> g_deferPending{false};

void RemoveNamed()
{
    // Files first, so that a folder that held them can go afterwards.
    for (int pass = 0; pass < 2; ++pass) {
        for (Slot &slot : g_slots) {
            if (!slot.used.load())
                continue;
            // lstat does not follow links, so a symbolic link is removed itself and its target
            // stays. A folder goes only when empty, as rmdir refuses any other.
            struct stat info {};
            if (::lstat(slot.path, &info) != 0)
                continue;
            if (pass == 0 && !S_ISDIR(info.st_mode))
                ::unlink(slot.path);
            else if (pass == 1 && S_ISDIR(info.st_mode))
                ::rmdir(slot.path);
        }
    }
}

void OnSignal(int signal)
{
    const int saved = errno;
    // The event loop gets one chance; a second signal while it has not yet
    // answered ends the program at once.
    const int pipe = g_deferWrite.load();
    if (pipe >= 0 && !g_deferPending.exchange(true)) {
        const unsigned char number = static_cast<unsigned char>(signal);
        if (::write(pipe, &number, 1) == 1) {
            errno = saved;
            return;
        }
    }
    RemoveNamed();
    errno = saved;
    std::signal(signal, SIG_DFL);
    // The signal is blocked while its own handler runs, so this one stays pending and ends the
    // program once OnSignal returns.
    std::raise(signal);
}

} // namespace

void InstallCleanupOnSignals()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

void DeferSignalsToEventLoop(std::function<void(int)> handler)
{
    int fds[2];
    // Non-blocking, so the write in OnSignal cannot stall. Without an application or a pipe,
    // signals go on ending the program directly.
    if (QCoreApplication::instance() == nullptr || ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier =
        new QSocketNotifier(fds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [notifier, fd = fds[0], handler = std::move(handler)] {
                         unsigned char number = 0;
                         if (::read(fd, &number, 1) != 1)
                             return;
                         notifier->setEnabled(false);
                         if (handler)
                             handler(number);
                         EndBySignal(number);
                     });
    // Stored last: until the notifier is connected, a signal must take the direct path and not
    // wait in a pipe nobody reads.
    g_deferWrite.store(fds[1]);
}

SignalsHeld::SignalsHeld()
{
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &m_previous);
}

// Puts back the earlier mask instead of unblocking, so an inner hold does not end an outer one.
SignalsHeld::~SignalsHeld()
{
    ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

void EndBySignal(int signal)
{
    RemoveNamed();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// A path must leave room for its closing zero, so 4095 bytes is the longest recorded. With all 32
// slots in use, the path is not recorded.
void RemoveOnSignal(const std::string &path)
{
    if (path.empty() || path.size() >= kPathSize)
        return;
    for (Slot &slot : g_slots) {
        if (slot.used.load())
            continue;
        // The path is complete before the slot is marked used, so a signal during the copy skips
        // the slot.
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.used.store(true);
        return;
    }
}

void KeepOnSignal(const std::string &path)
{
    // Goes through all slots, as a path named twice holds two of them.
    for (Slot &slot : g_slots) {
        if (slot.used.load() && path == slot.path)
            slot.used.store(false);
    }
}

} // namespace corvane
