// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QMdiArea;
class QMenu;

namespace corvane {

class RecordHistory;

// Edit > Undo and Redo: the steps of the open database's record history.
// Their keys are the frame's, so an entry field, which takes Ctrl+Z before
// any shortcut, keeps its own undo.
class UndoMenu : public QObject {
    Q_OBJECT
public:
    // The two entries go where the menu ends now.
    UndoMenu(QMenu *edit, QMdiArea *area, QObject *parent = nullptr);

    // The history of the browser in the area, or none once it has gone.
    void follow();

    QAction *undoAction() const { return m_undo; }
    QAction *redoAction() const { return m_redo; }

private:
    void show();
    void step(bool forward);

    QMdiArea *m_area;
    QAction *m_undo;
    QAction *m_redo;
    QPointer<RecordHistory> m_history;
    QMetaObject::Connection m_changed;
};

} // namespace corvane
