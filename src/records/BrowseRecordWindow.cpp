// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/BrowseRecordWindow.h"

#include "records/FilterBox.h"
#include "records/FindBar.h"
#include "records/RecordHistory.h"

#include "categories/CatList.h"
#include "categories/DBHSetup.h"
#include "files/ExportDatabase.h"
#include "files/ImportDatabase.h"
#include "files/RecoverDatabase.h"
#include "format/PdbFormat.h"
#include "listfile/ListFile.h"
#include "platform/AnsiCodec.h"
#include "platform/Profile.h"
#include "platform/ProgramEnd.h"
#include "platform/ProgramSettings.h"
#include "platform/SettingsKeys.h"
#include "records/UpRecord.h"
#include "resources/Resources.h"
#include "rows/BrowseRows.h"
#include "store/Document.h"
#include "widgets/AccessibleName.h"
#include "widgets/BusyCursor.h"
#include "widgets/DesktopFont.h"
#include "widgets/DialogUnits.h"
#include "widgets/ListColumns.h"
#include "widgets/ListFont.h"
#include "widgets/MessageBox.h"
#include "widgets/WindowKeys.h"
#include "widgets/WindowPlacement.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace corvane {

namespace {

constexpr std::int64_t kRecordLimit = 2000;

QString EscapeMnemonic(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The name with the place where Qt shows the unsaved-changes mark; a "[*]"
// of the name itself is doubled, which Qt shows as it is.
QString MarkedTitle(QString name)
{
    const QString mark = QStringLiteral("[*]");
    return name.replace(mark, mark + mark) + mark;
}

} // namespace

BrowseRecordWindow::BrowseRecordWindow(Document &doc, ProgramSettings &settings, QWidget *parent)
    : QMdiSubWindow(parent), m_doc(doc), m_settings(settings), m_workingFile(doc)
{
    InitResources();
    setObjectName(QStringLiteral("BrowseRecord"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(MarkedTitle(QStringLiteral("New List")));
    connect(&doc, &Document::modifiedChanged, this, &QWidget::setWindowModified);
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/corvane-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("browseContent"));
    m_content->setFont(WindowFont());
    m_content->installEventFilter(this);
    setWidget(m_content);

    m_rows = new BrowseRows(this);
    m_history = new RecordHistory(doc, *this);
    m_list = new QTreeView(m_content);
    m_list->setObjectName(QStringLiteral("recordList"));
    m_list->setAccessibleName(QStringLiteral("Records"));
    m_list->setModel(m_rows);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setTextElideMode(Qt::ElideNone);
    new ListColumns(m_list);
    QHeaderView *header = m_list->header();
    header->setSectionsMovable(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(m_list, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            editRecord();
    });
    // Double-clicks are taken before Qt's own handling: only the left button
    // counts, and on the header only over a column, a border included.
    m_list->viewport()->installEventFilter(this);
    header->viewport()->installEventFilter(this);

    m_customize = AddCommandButton(m_content, QStringLiteral("Custo&mize"), "customizeButton",
                                   QStringLiteral("Customize database (Alt-M)"));
    m_categories = new FilterBox(m_content);
    m_categories->setObjectName(QStringLiteral("categoryBox"));
    m_categories->setToolTip(QStringLiteral("Categories (Alt-C)"));
    SetAccessibleName(m_categories, QStringLiteral("Categories"));
    m_new = AddCommandButton(m_content, QStringLiteral("New"), "newButton",
                             QStringLiteral("New record (Insert)"));
    m_edit = AddCommandButton(m_content, QStringLiteral("Edit"), "editButton",
                              QStringLiteral("Edit record (Enter)"));
    m_delete = AddCommandButton(m_content, QStringLiteral("Delete"), "deleteButton",
                                QStringLiteral("Delete record (Delete)"));
    m_sort = AddCommandButton(m_content, QStringLiteral("&Sort by:"), "sortButton",
                              QStringLiteral("Change sort order (Alt-S)"));
    // Customize and the sort button carry Alt+M and Alt+S as mnemonics.
    SetWindowKey(m_new, QKeySequence(Qt::Key_Insert));
    SetWindowKey(m_edit, QKeySequence(Qt::Key_Return));
    SetWindowKey(m_edit, QKeySequence(Qt::Key_Enter));
    SetWindowKey(m_delete, QKeySequence(Qt::Key_Delete));
    AddWindowKey(m_content, QKeySequence::Find, [this] { showFindBar(); });
    AddWindowKey(m_content, QKeySequence(Qt::ALT | Qt::Key_C),
                 [this] { m_categories->setFocus(Qt::ShortcutFocusReason); });

    connect(m_customize, &QPushButton::clicked, this, &BrowseRecordWindow::customize);
    connect(m_new, &QPushButton::clicked, this, &BrowseRecordWindow::newRecord);
    connect(m_edit, &QPushButton::clicked, this, &BrowseRecordWindow::editRecord);
    connect(m_delete, &QPushButton::clicked, this, &BrowseRecordWindow::deleteRecord);
    connect(m_sort, &QPushButton::clicked, this, &BrowseRecordWindow::toggleSortOrder);
    connect(m_categories, &QComboBox::currentIndexChanged, this,
            &BrowseRecordWindow::chooseCategory);
    connect(&m_doc, &Document::categoriesChanged, this, &BrowseRecordWindow::followCategoryNames);

    setTabOrder(m_list, m_categories);

    sizeToDesign();
}

BrowseRecordWindow::~BrowseRecordWindow()
{
    // Torn down without a close (the program ending): the working file
    // still goes, and the frame may start another browser. A halt keeps it.
    if (!m_closed && !ProgramEnding()) {
        m_closed = true;
        m_workingFile.release();
        m_workingFile.remove(false);
        emit ended();
    }
}

bool BrowseRecordWindow::start(QMdiArea *area, const DatabaseSource &source)
{
    if (!m_workingFile.make()) {
        runCloseSteps();
        return false;
    }
    m_settings.installToolPath = ReadInstallToolPath();

    if (!m_workingFile.hold()) {
        runCloseSteps();
        return false;
    }

    // The list's rows come from the import's own pass over the records, as
    // the store keeps their texts.
    std::vector<BrowseRow> imported;
    const auto added = [this, &imported](const WorkRecord &record) {
        if (imported.empty())
            imported.reserve(std::size_t(std::max<std::int16_t>(m_doc.header().recordCount, 1)));
        imported.push_back(MakeBrowseRow(StoredText(record.field1, kField1Capacity),
                                         StoredText(record.field2, kField2Capacity), record.catNr,
                                         std::int64_t(imported.size()) + 1));
    };
    // The keys are built once the rows are on screen; whatever reads the
    // store before then builds them first.
    m_doc.work().setKeysAfterLoad(true);
    bool loaded = true;
    if (m_workingFile.recovered()) {
        m_doc.work().setKeysAfterLoad(false);
        RecoverDatabase(m_doc);
    } else {
        loaded = ImportDatabase(
            m_doc, source, [this, area](Document &doc) { return DBHSetup(doc, m_settings, area); },
            added);
    }
    m_doc.work().setKeysAfterLoad(false);
    if (!loaded) {
        runCloseSteps();
        return false;
    }
    keepImportedRows(std::move(imported));

    if (area)
        area->addSubWindow(this);
    show();
    m_windowOpened = true;
    RestoreWindowPlacement(this, kBrowseRecordSection, kSettingsFile);

    const QString format = ReadSetting(kListFormatKey).trimmed();
    if (!format.isEmpty())
        applyListFormat(format);

    showLabels();
    m_doc.tellOpened();

    const QFont listFont = ShownListFont(m_settings);
    m_list->setFont(listFont);
    m_categories->setFont(listFont);
    m_sort->setFont(listFont);

    buildCategoryChoices();
    fillBrowseRows();
    m_list->setFocus(Qt::OtherFocusReason);
    return true;
}

void BrowseRecordWindow::keepImportedRows(std::vector<BrowseRow> rows)
{
    // Positions count from 1 in an empty store; that the last record added
    // and the count agree with the rows shows they were all given that way.
    std::int64_t count = 0;
    const auto last = std::int64_t(rows.size());
    if (last > 0 && m_doc.work().position() == last && m_doc.work().count(&count) && count == last)
        m_sorted.keep(m_doc.work(), std::move(rows));
}

void BrowseRecordWindow::showLabels()
{
    m_rows->setHeaders(FromAnsi(m_doc.appInfo().fieldLabel1()),
                       FromAnsi(m_doc.appInfo().fieldLabel2()));
    setWindowTitle(MarkedTitle(FromAnsi(DatabaseName(m_doc.header()))));
    setWindowModified(m_doc.modified());
}

void BrowseRecordWindow::buildCategoryChoices()
{
    m_choicesBehind = false;
    m_choices = SortedCategories(m_doc.appInfo());
    m_choices.insert(m_choices.begin(), {"All", kCategoryAll});
    m_choices.push_back({"Unfiled", kCategoryUnfiled});
    m_choices.push_back({"Edit Categories...", kCategoryEditEntry});

    const QSignalBlocker blocker(m_categories);
    m_categories->clear();
    for (const NamedCategory &choice : m_choices)
        m_categories->addItem(FromAnsi(choice.name), int(choice.code));
    m_categories->setMaxVisibleItems(int(m_choices.size()));
    if (m_filterRow == 0)
        m_filterRow = 1;
    selectFilterRow();
}

void BrowseRecordWindow::selectFilterRow()
{
    // The command entry is never a filter, whatever position is asked for.
    m_filterRow = std::clamp(m_filterRow, 1, int(m_choices.size()) - 1);
    const QSignalBlocker blocker(m_categories);
    m_categories->setCurrentIndex(m_filterRow - 1);
    m_currentCategory = m_choices[std::size_t(m_filterRow - 1)].code;
}

void BrowseRecordWindow::chooseCategory(int index)
{
    if (index < 0 || index >= int(m_choices.size()))
        return;
    if (m_choices[std::size_t(index)].code == kCategoryEditEntry &&
        static_cast<FilterBox *>(m_categories)->stepping()) {
        selectFilterRow();
        return;
    }
    if (m_choices[std::size_t(index)].code == kCategoryEditEntry) {
        const DialogUnits du(m_content->font());
        const int x = du.fromPixelsX(m_categories->x()) - 2;
        const int y = du.fromPixelsY(m_categories->y()) + 8;
        const QPointer<BrowseRecordWindow> alive(this);
        std::vector<CategoryChange> changes;
        const std::uint8_t result =
            CatList(m_doc, m_settings, m_categoryEditorResult, x, y, m_content, &changes);
        if (!alive)
            return;
        m_history->record(changes);
        m_categoryEditorResult = result;
        KeepDocument(m_doc);
        buildCategoryChoices();
        if (m_categoryEditorResult == kCategoryUnfiled)
            m_filterRow = int(m_choices.size()) - 1;
        selectFilterRow();
    } else {
        m_filterRow = index + 1;
        m_currentCategory = m_choices[std::size_t(index)].code;
    }
    fillBrowseRows();
}

// A window of ours on top, such as the category editor, rebuilds the list
// itself when it ends; the open builds it once its window shows.
void BrowseRecordWindow::followCategoryNames()
{
    if (m_windowOpened && !m_closed && !ModalWindowOpen())
        buildCategoryChoices();
    else
        m_choicesBehind = true;
}

void BrowseRecordWindow::followCategories(std::uint8_t category)
{
    KeepDocument(m_doc);
    if (m_choicesBehind)
        buildCategoryChoices();
    selectCategory(category);
    fillBrowseRows();
}

// By its code, not its row: a category added or taken away before it moves
// the rows below.
void BrowseRecordWindow::selectCategory(std::uint8_t category)
{
    const auto at =
        std::find_if(m_choices.begin(), m_choices.end(),
                     [category](const NamedCategory &choice) { return choice.code == category; });
    m_filterRow = at == m_choices.end() || category == kCategoryEditEntry
                      ? 1
                      : int(at - m_choices.begin()) + 1;
    selectFilterRow();
}

void BrowseRecordWindow::fillBrowseRows()
{
    BusyCursor busy;
    std::vector<BrowseRow> rows;
    // The first fill reads its rows alone, so that the open pays for no copy,
    // unless the import gave them; from then on, and until the store changes,
    // a change of filter reads and sorts nothing.
    std::shared_ptr<const std::vector<BrowseRow>> all;
    if ((m_filled || m_sorted.holds(m_doc.work())) && m_currentCategory == kCategoryAll) {
        // Every record's row, shared with what a change of filter takes them from.
        all = m_sorted.allRows(m_doc.work());
        if (!all)
            m_sorted.rowsOf(m_doc.work(), m_currentCategory, &rows);
    } else if (m_filled || m_sorted.holds(m_doc.work())) {
        m_sorted.rowsOf(m_doc.work(), m_currentCategory, &rows);
    } else {
        ReadBrowseRows(m_doc.work(), m_currentCategory, &rows);
        SortBrowseRows(rows, kSortByField1);
        m_filled = true;
    }
    m_sortOrder = kSortByField1;
    // Sorted before the model takes the rows, so that the view is reset once.
    if (all)
        m_rows->shareRows(std::move(all));
    else
        m_rows->setRows(std::move(rows));
    showSortOrder();
    if (m_rows->size() > 0)
        selectRow(0);
    m_filterRow = m_categories->currentIndex() + 1;
    const std::size_t choice = std::size_t(m_filterRow - 1);
    m_rows->setFilterName(choice < m_choices.size() ? m_choices[choice].name : std::string());
    updateRowButtons();
}

void BrowseRecordWindow::applySortOrder()
{
    if (m_sortOrder != kSortByField1 && m_sortOrder != kSortByField2)
        return;
    m_rows->sortRows(m_sortOrder);
    showSortOrder();
}

void BrowseRecordWindow::showSortOrder()
{
    const std::string label = m_sortOrder == kSortByField1 ? m_doc.appInfo().fieldLabel1()
                                                           : m_doc.appInfo().fieldLabel2();
    m_sort->setText(QStringLiteral("&Sort by: ") + EscapeMnemonic(FromAnsi(label)));
    keepTextsWhole();
}

void BrowseRecordWindow::setSortOrder(int order)
{
    m_sortOrder = order;
    applySortOrder();
}

void BrowseRecordWindow::toggleSortOrder()
{
    setSortOrder(3 - m_sortOrder);
}

void BrowseRecordWindow::updateRowButtons()
{
    const bool rows = m_rows->size() > 0;
    m_edit->setEnabled(rows);
    m_delete->setEnabled(rows);
}

void BrowseRecordWindow::showFindBar()
{
    if (!m_findBar)
        m_findBar = new FindBar(this);
    m_findBar->start();
}

BrowseRecordWindow::FindOutcome BrowseRecordWindow::findRecord(const QString &text, bool forward,
                                                               bool fromCurrent, bool allCategories)
{
    if (text.isEmpty())
        return {};
    // What the searches found stays until the store changes, so that a
    // search as the user types looks only at the records that held the text
    // so far.
    if (!m_search.refresh(m_doc.work()))
        return {FindResult::StoreFailed};
    const RecordSearch::Needle needle = RecordSearch::Prepare(text);
    const int current = selectedRow();
    RecordSearch::Match match =
        m_search.nextRow(m_rows->rows(), current, fromCurrent, forward, needle);
    // The other categories are looked at only where the shown rows would go
    // round or hold nothing, so that a match among them costs no more.
    if ((match.row < 0 || (match.wrapped && allCategories)) &&
        m_search.heldOutside(m_currentCategory, needle)) {
        if (!allCategories)
            return {FindResult::OtherCategories};
        const std::int64_t from = current < 0 ? -1 : m_rows->at(current).position;
        m_categories->setCurrentIndex(0); // as choosing "All" would
        const std::vector<BrowseRow> &all = m_rows->rows();
        const auto at = std::find_if(all.begin(), all.end(),
                                     [from](const BrowseRow &row) { return row.position == from; });
        match = m_search.nextRow(all, at == all.end() ? -1 : int(at - all.begin()), fromCurrent,
                                 forward, needle);
    }
    if (m_search.failed())
        return {FindResult::StoreFailed};
    if (match.row < 0)
        return {};
    selectRow(match.row);
    return {FindResult::Found, match.wrapped};
}

BrowseRecordWindow::FindOutcome
BrowseRecordWindow::findTyped(const QString &text, const QString &before, bool allCategories)
{
    const int from = selectedRow();
    FindOutcome found = findRecord(text, true, true, allCategories);
    if (found.result != FindResult::Found || !found.wrapped || before.isEmpty())
        return found;
    // The match went round from `from`. The text before would have stopped
    // at the first row holding it, which is on this side of the end exactly
    // when the last key's own search would have gone round from there.
    const RecordSearch::Match earlier =
        m_search.nextRow(m_rows->rows(), from, true, true, RecordSearch::Prepare(before));
    if (m_search.failed())
        return {FindResult::StoreFailed};
    found.wrapped = earlier.row >= 0 && !earlier.wrapped;
    return found;
}

void BrowseRecordWindow::selectRow(int row)
{
    if (m_rows->size() == 0)
        return;
    row = std::clamp(row, 0, m_rows->size() - 1);
    const QModelIndex index = m_rows->index(row, 0);
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    m_list->scrollTo(index);
}

int BrowseRecordWindow::selectedRow() const
{
    const QModelIndexList selected = m_list->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.front().row();
}

void BrowseRecordWindow::newRecord()
{
    std::int64_t records = 0;
    m_doc.work().count(&records);
    if (records >= kRecordLimit) {
        ShowMessage(QString(), MsgIcon::None,
                    QStringLiteral("Sorry, but your List contains already 2000 records."));
        return;
    }
    runRecordForm(kRequestInsert);
}

// The form works on the store's buffer: a cleared one for a new record, else
// the selected row's record.
void BrowseRecordWindow::runRecordForm(int request)
{
    const int row = request == kRequestInsert ? -1 : selectedRow();
    if (request == kRequestInsert)
        m_doc.work().clearBuffer();
    else if (row < 0 || !m_doc.work().reget(m_rows->at(row).position))
        return;
    const std::int64_t position = row < 0 ? 0 : m_rows->at(row).position;
    const WorkRecord before = m_doc.work().buffer();
    const QPointer<BrowseRecordWindow> alive(this);
    const RecordOutcome outcome = UpRecord(m_doc, m_settings, request, m_currentCategory, this);
    if (!alive)
        return;
    update();
    applyOutcome(request, row, outcome);
    m_history->record(request, position, before, outcome);
}

void BrowseRecordWindow::followStep(int request, std::int64_t position,
                                    const RecordOutcome &outcome)
{
    int row = -1;
    for (int i = 0; i < m_rows->size() && row < 0 && request != kRequestInsert; ++i) {
        if (m_rows->at(i).position == position)
            row = i;
    }
    applyOutcome(request, row, outcome);
}

// A completed insert or change puts the record as stored in its sorted place,
// when the filter shows it, instead of the row it came from; a completed
// delete takes the row away. A cancelled form changes no row.
void BrowseRecordWindow::applyOutcome(int request, int row, const RecordOutcome &outcome)
{
    if (outcome.response == kResponseCompleted) {
        const WorkRecord &record = outcome.record;
        const bool deleted = request == kRequestDelete;
        // A step of the history may delete a record that no row shows.
        m_search.follow(m_doc.work(),
                        deleted && row >= 0 ? m_rows->at(row).position : outcome.position,
                        deleted ? nullptr : &record);
        if (row >= 0)
            m_rows->removeAt(row);
        if (!deleted && (m_currentCategory == kCategoryAll || record.catNr == m_currentCategory))
            row = m_rows->insertSorted(
                MakeBrowseRow(record.field1, record.field2, record.catNr, outcome.position),
                m_sortOrder);
        if (row >= 0)
            selectRow(row);
    }
    updateRowButtons();
}

void BrowseRecordWindow::customize()
{
    const QPointer<BrowseRecordWindow> alive(this);
    if (!DBHSetup(m_doc, m_settings, this) || !alive)
        return;
    KeepDocument(m_doc);
    showLabels();
    // The labels or the code page changed; the list keeps its order.
    buildCategoryChoices();
    m_rows->showTextsAgain();
    showSortOrder();
}

bool BrowseRecordWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Resize)
        layOut();
    // Once the first rows are painted, in the next turn of the event loop.
    if (event->type() == QEvent::Paint && m_doc.work().keysOwed() && !m_keysPosted &&
        watched == m_list->viewport()) {
        m_keysPosted = true;
        QTimer::singleShot(0, this, &BrowseRecordWindow::payOwedKeys);
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (watched == m_list->viewport() && mouse->button() != Qt::LeftButton)
            return true;
        if (watched == m_list->header()->viewport()) {
            if (mouse->button() == Qt::LeftButton) {
                const int column = m_list->header()->logicalIndexAt(mouse->position().toPoint());
                if (column >= 0)
                    setSortOrder(column + 1);
            }
            return true;
        }
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

void BrowseRecordWindow::payOwedKeys()
{
    m_keysPosted = false;
    if (m_closed || m_doc.work().payOwedKeys())
        return;
    // As a load whose keys could not be built: its records are gone again.
    ShowFileNotices({NoticeText(ImportNotice{ImportMessage::Store, 0, m_doc.work().lastError()},
                                m_doc.pdbFileName())});
    m_doc.dropChanges();
    close();
}

void BrowseRecordWindow::closeEvent(QCloseEvent *event)
{
    if (!m_closed) {
        // A close that arrives while a window of ours runs its own loop on
        // top (a key faster than that window activated) would delete this
        // window and its store under it; a second close waits for the first.
        if (m_closing || ModalWindowOpen()) {
            event->ignore();
            return;
        }
        m_closing = true;
        const bool mayClose = AskToSaveBeforeClose(m_doc);
        m_closing = false;
        if (!mayClose) {
            event->ignore();
            return;
        }
    }
    runCloseSteps();
    QMdiSubWindow::closeEvent(event);
}

void BrowseRecordWindow::runCloseSteps()
{
    // A halt ends the program at once, as a crash would: the working file
    // stays for the next start, which offers back what it holds.
    if (m_closed || ProgramEnding())
        return;
    m_closed = true;
    m_workingFile.release();
    if (m_windowOpened) {
        WriteSetting(kListFormatKey, listFormat());
        SaveWindowPlacement(this, kBrowseRecordSection, kSettingsFile);
    }
    m_workingFile.remove(true);
    m_doc.close();
    emit ended();
}

} // namespace corvane
