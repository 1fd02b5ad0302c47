// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/AnsiFieldValidator.h"

#include "platform/AnsiCodec.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <string>

namespace corvane {

namespace {

AnsiFieldValidator *FieldValidator(QLineEdit *edit)
{
    return edit->findChild<AnsiFieldValidator *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

AnsiFieldValidator::AnsiFieldValidator(std::size_t capacity, QObject *parent)
    : QValidator(parent), m_capacity(capacity)
{
}

QValidator::State AnsiFieldValidator::validate(QString &input, int &) const
{
    std::string bytes;
    if (FirstAddedUnstorable(input, m_before, TextKind::OneLine) || !ToAnsi(input, &bytes) ||
        bytes.size() > m_capacity)
        return Invalid;
    return Acceptable;
}

void RefuseWithBeep(QLineEdit *edit)
{
    // The line edit has already put its text back; the rest is the beep and
    // the focus.
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit] {
        QApplication::beep();
        edit->update();
        edit->setFocus(Qt::OtherFocusReason);
    });
}

void SetAnsiField(QLineEdit *edit, std::size_t capacity)
{
    auto *validator = new AnsiFieldValidator(capacity, edit);
    validator->setStored(edit->text());
    edit->setValidator(validator);
    // Every text the field keeps, also one that Undo brings back, is the
    // "before" of the next change.
    QObject::connect(edit, &QLineEdit::textChanged, validator, &AnsiFieldValidator::setBefore);
    RefuseWithBeep(edit);
}

void ShowStoredText(QLineEdit *edit, const QString &text)
{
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
    const qsizetype length = added->code > 0xFFFF ? 2 : 1;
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
        cursor.setPosition(int(added->index));
        cursor.setPosition(int(added->index + length), QTextCursor::KeepAnchor);
        box->setTextCursor(cursor);
    }
    control->setFocus(Qt::OtherFocusReason);
    return false;
}

bool ConfirmStorable(QLineEdit *edit, const QString &field)
{
    const AnsiFieldValidator *validator = FieldValidator(edit);
    return ConfirmStorable(edit, TextKind::OneLine, edit->text(),
                           validator ? validator->stored() : QString(), field);
}

} // namespace corvane
