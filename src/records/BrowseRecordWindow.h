// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "format/Categories.h"
#include "records/BrowserWorkFile.h"
#include "records/UpRecord.h"
#include "rows/BrowseRows.h"
#include "rows/RecordSearch.h"
#include "widgets/DialogLayout.h"

#include <QMdiSubWindow>

#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QMdiArea;
class QPushButton;
class QTreeView;

namespace corvane {
class FindBar;
}

namespace corvane {

struct DatabaseSource;
class Document;
struct ProgramSettings;
class BrowseRows;
class RecordHistory;

// The document window: the records of the open database, filtered by
// category and sorted by either field. It owns the working file's life,
// and tells the document of its open window and its close.
class BrowseRecordWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    BrowseRecordWindow(Document &doc, ProgramSettings &settings, QWidget *parent = nullptr);
    ~BrowseRecordWindow() override;

    // The start-up steps on the database from the source; false when the
    // browser closed again at once, its close steps done. The window then
    // must be deleted by the caller.
    bool start(QMdiArea *area, const DatabaseSource &source);

    int sortOrder() const { return m_sortOrder; }
    int filterRow() const { return m_filterRow; }
    std::uint8_t currentCategory() const { return m_currentCategory; }
    // Codes 0 All, 2-16 named, 98 Unfiled, 99 the category editor.
    const std::vector<NamedCategory> &categoryChoices() const { return m_choices; }
    BrowseRows *rows() const { return m_rows; }
    // The column layout in the notation of "RListFormat".
    QString listFormat() const;

    void newRecord();
    void editRecord() { runRecordForm(kRequestChange); }
    void deleteRecord() { runRecordForm(kRequestDelete); }
    void toggleSortOrder();
    void customize();
    // The rows after an undo or redo of the record that was at position.
    void followStep(int request, std::int64_t position, const RecordOutcome &outcome);
    // The categories and rows after an undo or redo of a category edit, the
    // filter on the given category (on All where there is none of it).
    void followCategories(std::uint8_t category);
    RecordHistory *history() const { return m_history; }

    // The next row of the shown ones whose record holds the text in either
    // field or its notes, ignoring case, read through the store; from the
    // selected row itself when fromCurrent, and round past the end. With
    // allCategories, where only going round or nothing finds one and another
    // category holds one, the filter turns to All and the search goes on
    // there from the selected record.
    enum class FindResult { Found, NotFound, OtherCategories, StoreFailed };
    struct FindOutcome {
        FindResult result = FindResult::NotFound;
        bool wrapped = false; // found only by going round past the end
    };
    FindOutcome findRecord(const QString &text, bool forward, bool fromCurrent,
                           bool allCategories = false);
    // The search of a typed text, from the selected row itself, where the
    // text typed before it was never searched: the outcome is the one that
    // searching both in turn gives, provided every record that holds `text`
    // holds `before` too and the filter cannot turn to All.
    FindOutcome findTyped(const QString &text, const QString &before, bool allCategories);
    // How many searches of the rows the find has made.
    std::uint64_t findSearches() const { return m_search.searches(); }
    void showFindBar();
    // The controls' geometry, stated once.
    const DialogLayout &layout() const { return m_layout; }

signals:
    // The close steps are done, or the window went without them: the frame
    // may start another browser.
    void ended();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildCategoryChoices();
    void followCategoryNames();
    void selectFilterRow();
    void selectCategory(std::uint8_t category);
    void chooseCategory(int index);
    void fillBrowseRows();
    void applySortOrder();
    void showSortOrder(); // the sort button's text
    void setSortOrder(int order);
    void updateRowButtons();
    void showLabels();
    void selectRow(int row);
    int selectedRow() const;
    void runRecordForm(int request);
    void applyOutcome(int request, int row, const RecordOutcome &outcome);
    bool applyListFormat(const QString &format);
    void sizeToDesign();
    void keepTextsWhole();
    void layOut();
    void runCloseSteps();
    void payOwedKeys();

    Document &m_doc;
    ProgramSettings &m_settings;
    BrowserWorkFile m_workingFile;
    QWidget *m_content = nullptr;
    QTreeView *m_list = nullptr;
    BrowseRows *m_rows = nullptr;
    RecordSearch m_search;
    void keepImportedRows(std::vector<BrowseRow> rows);
    SortedRecords m_sorted;
    bool m_filled = false;
    QPushButton *m_customize = nullptr;
    QComboBox *m_categories = nullptr;
    QPushButton *m_new = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_sort = nullptr;
    FindBar *m_findBar = nullptr;
    RecordHistory *m_history = nullptr;
    DialogLayout m_layout;

    std::vector<NamedCategory> m_choices;
    bool m_choicesBehind = false; // the document's names changed since the list was built
    int m_sortOrder = 1;
    int m_filterRow = 0;
    std::uint8_t m_currentCategory = 0;
    std::uint8_t m_categoryEditorResult = 0;

    bool m_windowOpened = false;
    bool m_closed = false;
    bool m_closing = false; // the save question of a close is up
    bool m_focusGiven = false;
    bool m_keysPosted = false;
};

} // namespace corvane
