#include "widgets/AnsiFieldValidator.h"

#include "platform/AnsiCodec.h"

#include <QApplication>
#include <QLineEdit>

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
    edit->setValidator(new AnsiFieldValidator(capacity, edit));
    RefuseWithBeep(edit);
}

} // namespace corvane
