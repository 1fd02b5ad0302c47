// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UndoMenu.h"

#include "records/RecordHistory.h"
#include "widgets/WindowKeys.h"

#include <QAction>
#include <QKeySequence>
#include <QMdiArea>
#include <QMenu>

namespace corvane {

// Keeps two Edit menu entries in step with the RecordHistory found under the MDI area. follow()
// takes up the history and its change signal, show() turns its state into texts and enabled flags,
// and a triggered entry goes through step() back to the history. The history is watched, not
// owned; with none, both entries are disabled.
UndoMenu::UndoMenu(QMenu *edit, QMdiArea *area, QObject *parent)
    : QObject(parent), m_area(area), m_undo(edit->addAction(QString())),
      m_redo(edit->addAction(QString()))
{
    m_undo->setObjectName(QStringLiteral("editUndo"));
    m_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redo->setObjectName(QStringLiteral("editRedo"));
    m_redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // A key still matches while another window's loop runs on top, before
    // that window has activated (see the frame's other commands).
    connect(m_undo, &QAction::triggered, this, [this] { step(false); });
    connect(m_redo, &QAction::triggered, this, [this] { step(true); });
    show();
}

void UndoMenu::follow()
{
    RecordHistory *history = m_area->findChild<RecordHistory *>();
    if (history != m_history) {
        disconnect(m_changed);
        m_history = history;
        if (history)
            m_changed = connect(history, &RecordHistory::changed, this, &UndoMenu::show);
    }
    // Needed even when the pointers were equal: a destroyed history has already nulled m_history,
    // so null meets null above while the entries still show its last step.
    show();
}

void UndoMenu::show()
{
    const bool canUndo = m_history && m_history->canUndo();
    const bool canRedo = m_history && m_history->canRedo();
    // The key shown is the first the item answers to.
    const auto text = [](const char *verb, bool can, const QString &what, const QAction *action) {
        QString shown = QLatin1String(verb);
        if (can && !what.isEmpty())
            shown += u' ' + what;
        // The menu draws what follows the tab in its shortcut column, as in "&Undo", a tab,
        // "Ctrl+Z".
        return shown + u'\t' + action->shortcut().toString(QKeySequence::PortableText);
    };
    m_undo->setText(text("&Undo", canUndo, canUndo ? m_history->undoText() : QString(), m_undo));
    m_redo->setText(text("&Redo", canRedo, canRedo ? m_history->redoText() : QString(), m_redo));
    m_undo->setEnabled(canUndo);
    m_redo->setEnabled(canRedo);
}

void UndoMenu::step(bool forward)
{
    // The history may have gone since the entries were last refreshed.
    if (ModalWindowOpen() || !m_history)
        return;
    forward ? m_history->redo() : m_history->undo();
}

} // namespace corvane
