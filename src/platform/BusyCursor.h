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

} // namespace corvane
