#pragma once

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

private:
    void lookUp();
    void okay();

    DocumentState &m_doc;
    QLineEdit *m_path = nullptr;
    QPushButton *m_lookUp = nullptr;
    QPushButton *m_okay = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace corvane
