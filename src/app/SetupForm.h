#pragma once

#include "widgets/DialogLayout.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace corvane {

struct DocumentState;

// Where the install tool lives; changes the document state and the settings
// only on Okay.
class SetupForm : public QDialog {
    Q_OBJECT
public:
    explicit SetupForm(DocumentState &doc, QWidget *parent = nullptr);

    // The controls' geometry, stated once.
    const DialogLayout &layout() const { return m_layout; }

private:
    void lookUp();
    void okay();

    DocumentState &m_doc;
    QLineEdit *m_path = nullptr;
    QPushButton *m_lookUp = nullptr;
    QPushButton *m_okay = nullptr;
    QPushButton *m_cancel = nullptr;
    DialogLayout m_layout;
};

} // namespace corvane
