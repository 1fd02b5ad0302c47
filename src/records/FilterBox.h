// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

namespace corvane {

// The browser's category filter. "Edit Categories..." is a command that only
// a deliberate choice from the opened list runs: the wheel and the keys that
// step through the closed box stop at the last filter.
class FilterBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    bool stepping() const { return m_stepping; }

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_stepping = false;
};

} // namespace corvane
