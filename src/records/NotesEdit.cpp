// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/NotesEdit.h"

#include "platform/StorableText.h"
#include "rows/NoteText.h"
#include "widgets/InputNotice.h"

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
    // The pair goes first; if the lone '\r' were replaced before it, "a\r\nb" would become
    // "a\n\nb", with two breaks for one.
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
    // The test is for exactly these modifiers: Ctrl with Alt, as AltGr is reported on Windows,
    // goes on and can still type its character.
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    // A character beyond U+FFFF comes as two halves, and isPrint() is false for a half; its high
    // surrogate lets it through.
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
    // Code that refuses an input just emits the signal, and the beep happens here. This connection
    // is made first, so slots connected from outside run after it.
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
    // Read back from the box, not copied from the argument, so that text() and storedText() agree
    // until the box changes. setPlainText() has also emptied the undo history.
    m_stored = this->text();
    moveCursor(QTextCursor::Start);
}

std::optional<QString> NotesEdit::storable(const QString &insert)
{
    const KeptInput kept = KeepStorable(insert, textCursor().selectedText(), TextKind::Note);
    if (kept.leftOut.empty())
        return kept.text;
    // At the cursor: the box may be tall.
    QRect cursor = cursorRect();
    // cursorRect() counts from the viewport; the shift makes it count from the box itself.
    cursor.translate(viewport()->mapTo(this, QPoint(0, 0)));
    ShowInputNotice(this, LeftOutMessage(kept.leftOut), cursor);
    if (kept.text.isEmpty()) {
        emit inputRejected();
        return std::nullopt;
    }
    return kept.text;
}

bool NotesEdit::fits(const QString &insert)
{
    const qsizetype selected = textCursor().selectedText().size();
    // characterCount() includes the final paragraph mark, hence the 1. With a capacity of 10, a
    // length of 10 and 3 selected, inserting 3 gives 10 and passes; inserting 4 gives 11 and is
    // refused.
    const qsizetype length = document()->characterCount() - 1;
    // Each character the box takes is one stored byte.
    const bool ok = std::size_t(length - selected + insert.size()) <= m_capacity;
    if (!ok)
        emit inputRejected();
    return ok;
}

void NotesEdit::insertText(const QString &text)
{
    // Line breaks are joined and unstorable characters dropped before the count, so that neither
    // uses up room.
    const std::optional<QString> kept = storable(WithBoxLineBreaks(text));
    if (kept && fits(*kept))
        put(*kept);
}

void NotesEdit::put(const QString &text)
{
    // One step of Undo of its own, as a paste is in every text box.
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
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
    // These keys carry "\r" as their text, so the break is checked as the one character the box
    // will hold.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        insert = QStringLiteral("\n");
    else if (TypesText(event))
        insert = text;
    if (!insert.isEmpty() && !isReadOnly()) {
        const std::optional<QString> kept = storable(insert);
        if (!kept || !fits(*kept))
            return;
        if (*kept != insert) {
            // The box would insert the key's whole text.
            put(*kept);
            event->accept();
            return;
        }
    }
    // Arrows, Backspace and Ctrl+V come here unchecked, as do checked keys whose text was kept
    // whole; what Ctrl+V pastes is checked in insertFromMimeData().
    QPlainTextEdit::keyPressEvent(event);
}

void NotesEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (!event->commitString().isEmpty()) {
        const std::optional<QString> commit = storable(WithBoxLineBreaks(event->commitString()));
        if (!commit || !fits(*commit)) {
            event->accept();
            return;
        }
        // setCommitString() resets the replaced range to nothing unless it is given again.
        event->setCommitString(*commit, event->replacementStart(), event->replacementLength());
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
