// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "format/Categories.h"
#include "records/UpRecord.h"
#include "store/Document.h"
#include "store/Work.h"
#include "widgets/DialogLayout.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

class Document;
struct ProgramSettings;
class NotesEdit;

// The record form: adds, changes or deletes the record in the store's
// buffer, as the request asks; the store must be open (UpRecord sees to it).
class UpRecordForm : public QDialog {
    Q_OBJECT
public:
    UpRecordForm(Document &doc, const ProgramSettings &settings, int request,
                 std::uint8_t newCategory, QWidget *parent = nullptr);

    const RecordOutcome &outcome() const { return m_outcome; }
    void done(int result) override;
    // The controls' geometry, stated once.
    const DialogLayout &layout() const { return m_layout; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildCategoryChoices();
    void showRecord();
    void okay();
    void insertRecord();
    void changeRecord();
    void deleteRecord();
    // Yes on the retry question writes again, No leaves, Cancel stays.
    void writeWithRetry(const std::function<RecordWrite()> &write, int failWarning,
                        int retryWarning);
    void complete();
    void stayOpen();
    void layOut();

    Document &m_doc;
    int m_request = 0;
    RecordOutcome m_outcome;
    bool m_placed = false;
    bool m_opened = false;
    WorkRecord m_saved; // SavedWorkRecord, the notes in stored form
    std::vector<NamedCategory> m_choices;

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
    DialogLayout m_layout;
};

} // namespace corvane
