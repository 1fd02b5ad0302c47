// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/DialogLayout.h"

#include <QDialog>

class QLineEdit;

namespace corvane {

class Document;
struct ProgramSettings;

// The dialog "Edit category": one category name, for New and Rename.
class EditCatDialog : public QDialog {
    Q_OBJECT
public:
    EditCatDialog(Document &doc, const ProgramSettings &settings, const QString &name,
                  QWidget *parent = nullptr);

    QString name() const;
    void done(int result) override;
    // The controls' geometry, stated once.
    const DialogLayout &layout() const { return m_layout; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void okay();

    Document &m_doc;
    QLineEdit *m_nameEdit = nullptr;
    bool m_placed = false;
    bool m_opened = false;
    DialogLayout m_layout;
};

} // namespace corvane
