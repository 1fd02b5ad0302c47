#pragma once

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

private:
    void okay();

    DocumentState &m_doc;
    std::array<QLineEdit *, 3> m_edits{};
    bool m_confirmed = false;
};

} // namespace corvane
