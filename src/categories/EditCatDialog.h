#pragma once

#include <QDialog>

class QLineEdit;

namespace corvane {

struct DocumentState;
struct ProgramSettings;

// The dialog "Edit category": one category name, for New and Rename.
class EditCatDialog : public QDialog {
    Q_OBJECT
public:
    EditCatDialog(DocumentState &doc, const ProgramSettings &settings, const QString &name,
                  QWidget *parent = nullptr);

    QString name() const;
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void okay();

    DocumentState &m_doc;
    QLineEdit *m_nameEdit = nullptr;
    bool m_placed = false;
    bool m_opened = false;
};

} // namespace corvane
