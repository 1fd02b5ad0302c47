// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace corvane {

// Hourglass while alive; does nothing without a GUI application (the
// command-line tool).
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_active = false;
};

// The arrow while a message box or dialog waits for the user, even inside a
// busy operation; the hourglass comes back afterwards.
class NormalCursor {
public:
    NormalCursor();
    ~NormalCursor();
    NormalCursor(const NormalCursor &) = delete;
    NormalCursor &operator=(const NormalCursor &) = delete;

private:
    bool m_active = false;
};

} // namespace corvane
