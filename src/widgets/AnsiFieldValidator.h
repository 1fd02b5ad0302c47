// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/StorableText.h"

#include <QString>
#include <QValidator>

#include <cstddef>
#include <optional>
#include <utility>

class QLineEdit;

namespace corvane {

// Accepts a text only when the database's code page can hold all of it in
// at most capacity bytes, so a field never holds more than its database
// width, and when the change adds no character that a one-line text cannot
// hold. A change refused for such characters alone leaves what goes in
// without them, which the field then inserts.
class AnsiFieldValidator : public QValidator {
public:
    // The part of a refused change that can be stored: kept in place of
    // the length characters from start of before.
    struct Storable {
        QString before;
        qsizetype start = 0;
        qsizetype length = 0;
        KeptInput kept;
    };

    explicit AnsiFieldValidator(std::size_t capacity, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

    // The field's text before the next change: a validator sees only the
    // text after it.
    void setBefore(const QString &text) { m_before = text; }
    // The text as read from the store, which Okay may store back as it is.
    void setStored(const QString &text) { m_stored = m_before = text; }
    const QString &stored() const { return m_stored; }
    // The last refused change's storable part, once.
    std::optional<Storable> takeStorable() { return std::exchange(m_storable, std::nullopt); }

private:
    std::size_t m_capacity;
    QString m_before;
    QString m_stored;
    mutable std::optional<Storable> m_storable;
};

// A rejected keystroke makes the window beep, redisplays the field and
// gives it the focus again.
void RefuseWithBeep(QLineEdit *edit);

// The validator, following the field's text, and the beep together. An
// input with characters the field cannot hold, typed, pasted or dropped,
// goes in without them, and a balloon at the field names them.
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
