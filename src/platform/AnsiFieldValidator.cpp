/*
 * Limits a field by its encoded bytes in the current code page, not by its characters; Invalid
 * makes Qt refuse the edit outright.
 */
#include "platform/AnsiFieldValidator.h"

#include "platform/AnsiCodec.h"

#include <string>

namespace corvane {

AnsiFieldValidator::AnsiFieldValidator(std::size_t capacity, QObject *parent)
    : QValidator(parent), m_capacity(capacity)
{
}

QValidator::State AnsiFieldValidator::validate(QString &input, int &) const
{
    std::string bytes;
    if (!ToAnsi(input, &bytes) || bytes.size() > m_capacity)
        return Invalid;
    return Acceptable;
}

} // namespace corvane
