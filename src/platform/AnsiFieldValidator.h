#pragma once

#include <QValidator>

#include <cstddef>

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

} // namespace corvane
