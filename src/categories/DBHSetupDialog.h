// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CodePage.h"
#include "widgets/DialogLayout.h"

#include <QDialog>

#include <array>
#include <string>

class QComboBox;
class QLineEdit;

namespace corvane {

class Document;
struct ProgramSettings;

// The dialog "Database setup": the database name, the two field labels and
// the code page the database's texts are shown in.
class DBHSetupDialog : public QDialog {
    Q_OBJECT
public:
    DBHSetupDialog(Document &doc, const ProgramSettings &settings, QWidget *parent = nullptr);

    // True when Okay stored the values.
    bool confirmed() const { return m_confirmed; }
    // The controls' geometry, stated once.
    const DialogLayout &layout() const { return m_layout; }

    void reject() override;

private:
    void okay();
    // The fields show their texts in the chosen code page: a stored text as
    // the store has it, a changed one as the bytes it stands for.
    void showCodePage(int index);

    Document &m_doc;
    std::array<QLineEdit *, 3> m_edits{};
    std::array<std::string, 3> m_stored;
    QComboBox *m_codePage = nullptr;
    CodePage m_pageBefore;
    bool m_confirmed = false;
    DialogLayout m_layout;
};

} // namespace corvane
