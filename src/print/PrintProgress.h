// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

namespace corvane {

// A long print or PDF says how far it is and can be stopped: the box comes
// up only once the work has taken a moment, and Cancel or Escape stops it.
class PrintProgress {
public:
    PrintProgress(const QString &title, const QString &label, QWidget *parent);
    ~PrintProgress();
    PrintProgress(const PrintProgress &) = delete;
    PrintProgress &operator=(const PrintProgress &) = delete;

    // The share done, 0 to 1; false once the person has stopped the work.
    bool step(double share);

private:
    std::unique_ptr<QProgressDialog> m_box;
    QElapsedTimer m_since;
};

} // namespace corvane
