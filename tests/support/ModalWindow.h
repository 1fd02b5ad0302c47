// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace corvane::test {

// Drives the next modal window: once a modal window other than the one that
// is active now is up and active, runs the script on it. A window the
// script leaves open is closed and fails the test, and so does a window
// that never came by the time the driver goes out of scope, and so does a
// window with a parent that closes without the window below it becoming
// active again. Arm it before the call that runs the window; arm another
// inside a script to drive a window that the first one opens.
class ModalDriver {
public:
    explicit ModalDriver(std::function<void(QWidget &)> script);
    ~ModalDriver();
    ModalDriver(const ModalDriver &) = delete;
    ModalDriver &operator=(const ModalDriver &) = delete;

    bool driven() const { return m_driven; }
    // For a window that comes up later, as after a mnemonic's animated
    // click: true once the script has run.
    bool waitUntilDone(int timeoutMs = 5000);

private:
    void poll();

    std::function<void(QWidget &)> m_script;
    QPointer<QWidget> m_before;       // the modal window when armed
    QPointer<QWidget> m_beforeActive; // the active window when armed
    QTimer m_timer;
    bool m_driven = false;
    bool m_done = false;
};

// The same for a window of one class; a modal window of another class is a
// failure and is closed.
template <class Window> std::function<void(QWidget &)> As(std::function<void(Window &)> script)
{
    return [script](QWidget &widget) {
        auto *window = qobject_cast<Window *>(&widget);
        if (!window) {
            ADD_FAILURE() << "unexpected modal window " << widget.metaObject()->className();
            return;
        }
        script(*window);
    };
}

} // namespace corvane::test
