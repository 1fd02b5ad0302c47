// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/DialogLayout.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace corvane {

struct ProgramSettings;

// Where the install tool lives and the code page of new databases; changes
// the program's settings and their file only on Okay.
class SetupForm : public QDialog {
    Q_OBJECT
public:
    explicit SetupForm(ProgramSettings &settings, QWidget *parent = nullptr);

    // The controls' geometry, stated once.
    const DialogLayout &layout() const { return m_layout; }

private:
    void lookUp();
    void okay();

    ProgramSettings &m_settings;
    QLineEdit *m_path = nullptr;
    QPushButton *m_lookUp = nullptr;
    QComboBox *m_codePage = nullptr;
    QPushButton *m_okay = nullptr;
    QPushButton *m_cancel = nullptr;
    DialogLayout m_layout;
};

} // namespace corvane
