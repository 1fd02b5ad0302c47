// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/DialogLayout.h"

#include <QMdiSubWindow>

class QMdiArea;

namespace corvane {

// The information window: any click inside closes it.
class AboutWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget *parent = nullptr);

    // Opens another one, centred in the area.
    static AboutWindow *Open(QMdiArea *area);
    // The texts' places, stated once.
    const DialogLayout &layout() const { return m_layout; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool closesOn(const QMouseEvent *event) const;

    DialogLayout m_layout;
};

} // namespace corvane
