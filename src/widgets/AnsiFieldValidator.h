// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/StorableText.h"

#include <QString>
#include <QValidator>

#include <cstddef>

class QLineEdit;

namespace corvane {

// Accepts a text only when Windows-1252 can hold all of it in at most
// capacity bytes, so a field never holds more than its database width, and
// when the change adds no character that a one-line text cannot hold.
class AnsiFieldValidator : public QValidator {
public:
    explicit AnsiFieldValidator(std::size_t capacity, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

    // The field's text before the next change: a validator sees only the
    // text after it.
    void setBefore(const QString &text) { m_before = text; }
    // The text as read from the store, which Okay may store back as it is.
    void setStored(const QString &text) { m_stored = m_before = text; }
    const QString &stored() const { return m_stored; }

private:
    std::size_t m_capacity;
    QString m_before;
    QString m_stored;
};

// A rejected keystroke makes the window beep, redisplays the field and
// gives it the focus again.
void RefuseWithBeep(QLineEdit *edit);

// The validator, following the field's text, and the beep together.
void SetAnsiField(QLineEdit *edit, std::size_t capacity);

// Shows a text read from the store in a field of SetAnsiField: a character
// it holds stays editable around, although no change may add one.
void ShowStoredText(QLineEdit *edit, const QString &text);

// Okay's check of an entry control. False when the text holds a character
// that the stored text cannot hold and did not hold before: a message then
// names the character and the field, and the control takes the focus with
// the character selected.
bool ConfirmStorable(QWidget *control, TextKind kind, const QString &text, const QString &stored,
                     const QString &field);
bool ConfirmStorable(QLineEdit *edit, const QString &field);

} // namespace corvane
