// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PrintOptionsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

// The notes are included unless the user clears the box. Both buttons end the dialog through its
// result, and the box lives as long as the dialog, so the choice can still be read after it has
// closed.
PrintOptionsDialog::PrintOptionsDialog(const QString &title, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("printOptions"));
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    m_notes = new QCheckBox(QStringLiteral("Print the &notes"), this);
    m_notes->setObjectName(QStringLiteral("printNotes"));
    m_notes->setChecked(true);
    layout->addWidget(m_notes);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okayButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Reads the box as it stands, whether the dialog was accepted or cancelled; the caller has to look
// at the dialog's result first.
bool PrintOptionsDialog::withNotes() const
{
    return m_notes->isChecked();
}

} // namespace corvane
