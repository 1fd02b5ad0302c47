#include "records/NotesEdit.h"

#include "platform/AnsiCodec.h"
#include "rows/NoteText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

namespace corvane {

NotesEdit::NotesEdit(std::size_t capacity, QWidget *parent)
    : QPlainTextEdit(parent), m_capacity(capacity)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(true);
}

QString NotesEdit::text() const
{
    // toPlainText() would turn no-break spaces into blanks.
    QString raw = document()->toRawText();
    for (QChar &c : raw) {
        if (IsEditorLineBreak(c))
            c = QLatin1Char('\n');
    }
    return raw;
}

void NotesEdit::setText(const QString &text)
{
    setPlainText(text);
    moveCursor(QTextCursor::Start);
}

bool NotesEdit::accepts(const QString &insert)
{
    const qsizetype length = document()->characterCount() - 1;
    const qsizetype selected = textCursor().selectedText().size();
    bool ok = std::size_t(length - selected + insert.size()) <= m_capacity;
    for (qsizetype i = 0; ok && i < insert.size(); ++i) {
        const QChar c = insert.at(i);
        ok = IsEditorLineBreak(c) || c == QChar(kLoneCarriageReturn) ||
             IsAnsiRepresentable(QString(c));
    }
    if (!ok) {
        QApplication::beep();
        viewport()->update();
        setFocus(Qt::OtherFocusReason);
    }
    return ok;
}

void NotesEdit::keyPressEvent(QKeyEvent *event)
{
    QString insert;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        insert = QStringLiteral("\n");
    else if (!event->text().isEmpty() && event->text().at(0).isPrint() &&
             !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        insert = event->text();
    if (!insert.isEmpty() && !accepts(insert))
        return;
    QPlainTextEdit::keyPressEvent(event);
}

void NotesEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (!event->commitString().isEmpty() && !accepts(event->commitString())) {
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

bool NotesEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

void NotesEdit::insertFromMimeData(const QMimeData *source)
{
    if (!source->hasText())
        return;
    QString text = source->text();
    // Pasted line breaks of any kind become the box's own.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!accepts(text))
        return;
    textCursor().insertText(text);
    ensureCursorVisible();
}

} // namespace corvane
