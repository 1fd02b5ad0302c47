// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/NotesEdit.h"

#include "platform/StorableText.h"
#include "rows/NoteText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

namespace corvane {

namespace {

// Line breaks of any kind become the box's own.
QString WithBoxLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Whether the text box inserts the key's text: the rule of Qt's text
// controls, so that nothing it inserts goes unchecked.
bool TypesText(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    if (c.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    return c.isPrint() || c.category() == QChar::Other_PrivateUse || c.isHighSurrogate() ||
           c == QLatin1Char('\t');
}

} // namespace

NotesEdit::NotesEdit(std::size_t capacity, QWidget *parent)
    : QPlainTextEdit(parent), m_capacity(capacity)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
    connect(this, &NotesEdit::inputRejected, this, [this] {
        QApplication::beep();
        viewport()->update();
        setFocus(Qt::OtherFocusReason);
    });
}

QString NotesEdit::text() const
{
    // toPlainText() would turn no-break spaces into blanks.
    QString raw = document()->toRawText();
    for (QChar &c : raw) {
        if (IsNoteLineBreak(c.unicode()))
            c = QLatin1Char('\n');
    }
    return raw;
}

void NotesEdit::setText(const QString &text)
{
    setPlainText(text);
    m_stored = this->text();
    moveCursor(QTextCursor::Start);
}

bool NotesEdit::accepts(const QString &insert)
{
    const QString selected = textCursor().selectedText();
    const qsizetype length = document()->characterCount() - 1;
    // Each character the box takes is one stored byte.
    const bool ok = std::size_t(length - selected.size() + insert.size()) <= m_capacity &&
                    !FirstAddedUnstorable(insert, selected, TextKind::Note);
    if (!ok)
        emit inputRejected();
    return ok;
}

void NotesEdit::insertText(QString text)
{
    text = WithBoxLineBreaks(std::move(text));
    if (!accepts(text))
        return;
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void NotesEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    if ((event->key() == Qt::Key_unknown || event->key() == 0) && !text.isEmpty()) {
        if (!isReadOnly())
            insertText(text);
        event->accept();
        return;
    }
    QString insert;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        insert = QStringLiteral("\n");
    else if (TypesText(event))
        insert = text;
    if (!insert.isEmpty() && !accepts(insert))
        return;
    QPlainTextEdit::keyPressEvent(event);
}

void NotesEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (!event->commitString().isEmpty()) {
        const QString commit = WithBoxLineBreaks(event->commitString());
        if (!accepts(commit)) {
            event->accept();
            return;
        }
        event->setCommitString(commit, event->replacementStart(), event->replacementLength());
    }
    QPlainTextEdit::inputMethodEvent(event);
}

bool NotesEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

void NotesEdit::insertFromMimeData(const QMimeData *source)
{
    if (source->hasText())
        insertText(source->text());
}

} // namespace corvane
