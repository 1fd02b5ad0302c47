// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/AnsiFieldValidator.h"

#include "platform/AnsiCodec.h"
#include "widgets/InputNotice.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>
#include <string>

namespace corvane {

namespace {

// Looks only among the edit's direct children, where SetAnsiField puts the validator. Null for a
// field without one, which both callers check.
AnsiFieldValidator *FieldValidator(QLineEdit *edit)
{
    return edit->findChild<AnsiFieldValidator *>(QString(), Qt::FindDirectChildrenOnly);
}

void Refuse(QLineEdit *edit)
{
    QApplication::beep();
    edit->update();
    edit->setFocus(Qt::OtherFocusReason);
}

} // namespace

AnsiFieldValidator::AnsiFieldValidator(std::size_t capacity, QObject *parent)
    : QValidator(parent), m_capacity(capacity)
{
}

QValidator::State AnsiFieldValidator::validate(QString &input, int &) const
{
    // Cleared on every call, so that a change refused for its length or for the code page cannot
    // hand out the storable part of an earlier one.
    m_storable.reset();
    if (FirstAddedUnstorable(input, m_before, TextKind::OneLine)) {
        // The changed stretch: what input holds in place of before's.
        qsizetype start = 0;
        // For example, "abc" changed to "abXc" gives start 2 and end 1: the stretch is "X", and it
        // replaces 0 characters at index 2 of before.
        const qsizetype shorter = std::min(input.size(), m_before.size());
        while (start < shorter && input.at(start) == m_before.at(start))
            ++start;
        qsizetype end = 0;
        // The suffix stops where the prefix ended. From "aa" to "aaa" the prefix takes both
        // characters; without this bound the suffix would take them again and length would become
        // -2.
        while (end < shorter - start &&
               input.at(input.size() - 1 - end) == m_before.at(m_before.size() - 1 - end))
            ++end;
        // The common parts are compared by UTF-16 unit and may end inside a surrogate pair. Both
        // corrections move the whole pair into the stretch, so that no half is judged or inserted
        // alone.
        if (start > 0 && input.at(start - 1).isHighSurrogate())
            --start;
        if (end > 0 && input.at(input.size() - end).isLowSurrogate())
            --end;
        const qsizetype length = m_before.size() - start - end;
        m_storable = Storable{m_before, start, length,
                              KeepStorable(input.mid(start, input.size() - start - end),
                                           m_before.mid(start, length), TextKind::OneLine)};
        return Invalid;
    }
    // The capacity counts bytes of the code page, not characters. A refusal here leaves no
    // storable part, so the field only beeps.
    std::string bytes;
    if (!ToAnsi(input, &bytes) || bytes.size() > m_capacity)
        return Invalid;
    return Acceptable;
}

void RefuseWithBeep(QLineEdit *edit)
{
    // The line edit has already put its text back; the rest is the beep and
    // the focus.
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit] { Refuse(edit); });
}

void SetAnsiField(QLineEdit *edit, std::size_t capacity)
{
    auto *validator = new AnsiFieldValidator(capacity, edit);
    // Text already in the field counts as held before, so the first change is not blamed for its
    // characters.
    validator->setStored(edit->text());
    edit->setValidator(validator);
    // Every text the field keeps, also one that Undo brings back, is the
    // "before" of the next change.
    QObject::connect(edit, &QLineEdit::textChanged, validator, &AnsiFieldValidator::setBefore);
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit, validator] {
        std::optional<AnsiFieldValidator::Storable> storable = validator->takeStorable();
        if (!storable) {
            Refuse(edit);
            return;
        }
        // The line edit puts its text back only after this signal; the rest
        // goes in once it has, as an edit of its own that Undo takes back.
        QMetaObject::invokeMethod(
            edit,
            [edit, storable = std::move(*storable)] {
                // A text set from outside stays as it was set.
                if (edit->text() != storable.before)
                    return;
                // The notice comes first, as it is due even when nothing remains to insert and the
                // change ends in a beep.
                ShowInputNotice(edit, LeftOutMessage(storable.kept.leftOut));
                if (storable.kept.text.isEmpty()) {
                    Refuse(edit);
                    return;
                }
                // With length 0 this only sets the cursor. The insert replaces the selection and
                // passes the validator again, so the capacity holds for the kept text too.
                edit->setSelection(int(storable.start), int(storable.length));
                edit->insert(storable.kept.text);
            },
            Qt::QueuedConnection);
    });
}

void ShowStoredText(QLineEdit *edit, const QString &text)
{
    // Must come before setText, so that the new text is not compared with the old one. The
    // textChanged connection updates only the before text, never the stored one that
    // ConfirmStorable needs.
    if (auto *validator = FieldValidator(edit))
        validator->setStored(text);
    edit->setText(text);
}

bool ConfirmStorable(QWidget *control, TextKind kind, const QString &text, const QString &stored,
                     const QString &field)
{
    const std::optional<Unstorable> added = FirstAddedUnstorable(text, stored, kind);
    if (!added)
        return true;
    // A character above 0xFFFF takes two units in a QString, and both have to be selected.
    const qsizetype length = added->code > 0xFFFF ? 2 : 1;
    // The message counts characters from 1, while index counts units. After one surrogate pair,
    // index 2 is reported as character 2.
    qsizetype position = 1;
    for (qsizetype i = 0; i < added->index; ++i) {
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++position;
    }
    ShowMessage(control->window()->windowTitle(), MsgIcon::Warning,
                QStringLiteral("The text of \"%1\" holds %2 at character %3, which the database "
                               "cannot store.\r\nRemove it and try again.")
                    .arg(field, CharacterName(added->code), QString::number(position)));
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setSelection(int(added->index), int(length));
    } else if (auto *box = qobject_cast<QPlainTextEdit *>(control)) {
        QTextCursor cursor = box->textCursor();
        // The first call moves the anchor along with the cursor; the second leaves it there and so
        // selects the character.
        cursor.setPosition(int(added->index));
        cursor.setPosition(int(added->index + length), QTextCursor::KeepAnchor);
        box->setTextCursor(cursor);
    }
    control->setFocus(Qt::OtherFocusReason);
    return false;
}

bool ConfirmStorable(QLineEdit *edit, const QString &field)
{
    // Compared with the stored text and not with the last edit, so a character that came from the
    // store still passes after other changes.
    const AnsiFieldValidator *validator = FieldValidator(edit);
    return ConfirmStorable(edit, TextKind::OneLine, edit->text(),
                           validator ? validator->stored() : QString(), field);
}

} // namespace corvane
