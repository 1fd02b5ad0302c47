// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>

#include <cstddef>
#include <optional>

namespace corvane {

// The notes box: takes no more than the stored note can hold and no
// character that a note cannot hold. An input with such characters goes in
// without them, and a balloon at the box names them; one that does not fit
// beeps and keeps the text.
class NotesEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit NotesEdit(std::size_t capacity, QWidget *parent = nullptr);

    // The text with its line breaks as '\n'.
    QString text() const;
    // Shows a note as read from the store; what it holds stays editable
    // around, although no input may add a character a note cannot hold.
    void setText(const QString &text);
    const QString &storedText() const { return m_stored; }

signals:
    // After the beep; the box holds its text as before.
    void inputRejected();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // The insert without what a note cannot hold, saying what it left out;
    // nullopt, refused, when nothing is left.
    std::optional<QString> storable(const QString &insert);
    // True when the insert, in place of the selection, fits and is not
    // empty; refuses it otherwise.
    bool fits(const QString &insert);
    // Text without a key: a paste, a drop, a key that carries text only.
    void insertText(const QString &text);
    // Text that the box takes as it is, at the cursor.
    void put(const QString &text);

    std::size_t m_capacity;
    QString m_stored;
};

} // namespace corvane
