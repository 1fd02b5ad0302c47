#pragma once

#include "store/Work.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

struct DocumentState;
class NotesEdit;

// The record form: adds, changes or deletes the record in the store's
// buffer, as RequestCode asks.
class UpRecordForm : public QDialog {
    Q_OBJECT
public:
    explicit UpRecordForm(DocumentState &doc, QWidget *parent = nullptr);
    ~UpRecordForm() override;

    // 1 completed, 2 cancelled.
    int response() const { return m_response; }
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct CategoryChoice {
        std::string name;
        std::uint8_t number;
    };

    void buildCategoryChoices();
    void showRecord();
    void okay();
    void insertRecord();
    void changeRecord();
    void deleteRecord();
    void stayOpen();
    void layOut();

    DocumentState &m_doc;
    int m_request = 0;
    int m_response = 2;
    bool m_storeHeld = false;
    bool m_placed = false;
    bool m_opened = false;
    WorkRecord m_saved; // SavedWorkRecord, the notes in stored form
    std::vector<CategoryChoice> m_choices;

    QComboBox *m_category = nullptr;
    QLineEdit *m_field1 = nullptr;
    QLineEdit *m_field2 = nullptr;
    NotesEdit *m_notes = nullptr;
    QLabel *m_categoryLabel = nullptr;
    QLabel *m_field1Label = nullptr;
    QLabel *m_field2Label = nullptr;
    QLabel *m_notesLabel = nullptr;
    QPushButton *m_okay = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace corvane
