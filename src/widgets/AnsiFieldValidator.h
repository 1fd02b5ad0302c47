#pragma once

#include <QValidator>

#include <cstddef>

class QLineEdit;

namespace corvane {

// Accepts a text only when Windows-1252 can hold all of it in at most
// capacity bytes, so a field never holds more than its database width.
class AnsiFieldValidator : public QValidator {
public:
    explicit AnsiFieldValidator(std::size_t capacity, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

private:
    std::size_t m_capacity;
};

// A rejected keystroke makes the window beep, redisplays the field and
// gives it the focus again.
void RefuseWithBeep(QLineEdit *edit);

// The validator and the beep together.
void SetAnsiField(QLineEdit *edit, std::size_t capacity);

} // namespace corvane
