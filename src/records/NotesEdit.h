#pragma once

#include <QPlainTextEdit>

#include <cstddef>

namespace corvane {

// The notes box: takes no more than the stored note can hold and nothing
// that Windows-1252 cannot hold; a refused input beeps and keeps the text.
class NotesEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit NotesEdit(std::size_t capacity, QWidget *parent = nullptr);

    // The text with its line breaks as '\n'.
    QString text() const;
    void setText(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // True when the insert, in place of the selection, fits; beeps otherwise.
    bool accepts(const QString &insert);

    std::size_t m_capacity;
};

} // namespace corvane
