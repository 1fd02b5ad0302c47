// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QCheckBox;

namespace corvane {

// What to print beside the records' fields, asked before a print, its
// preview and a PDF.
class PrintOptionsDialog : public QDialog {
    Q_OBJECT
public:
    PrintOptionsDialog(const QString &title, QWidget *parent = nullptr);

    bool withNotes() const;

private:
    QCheckBox *m_notes = nullptr;
};

} // namespace corvane
