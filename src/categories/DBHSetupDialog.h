#pragma once

#include "widgets/DialogLayout.h"

#include <QDialog>

#include <array>

class QLineEdit;

namespace corvane {

struct DocumentState;
struct ProgramSettings;

// The dialog "Database setup": the database name and the two field labels.
class DBHSetupDialog : public QDialog {
    Q_OBJECT
public:
    DBHSetupDialog(DocumentState &doc, const ProgramSettings &settings, QWidget *parent = nullptr);

    // True when Okay stored the values.
    bool confirmed() const { return m_confirmed; }
    // The controls' geometry, stated once.
    const DialogLayout &layout() const { return m_layout; }

private:
    void okay();

    DocumentState &m_doc;
    std::array<QLineEdit *, 3> m_edits{};
    bool m_confirmed = false;
    DialogLayout m_layout;
};

} // namespace corvane
