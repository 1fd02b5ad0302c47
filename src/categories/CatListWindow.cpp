// SPDX-License-Identifier: GPL-3.0-or-later
#include "categories/CatListWindow.h"

#include "categories/EditCat.h"
#include "format/PdbFormat.h"
#include "platform/AnsiCodec.h"
#include "store/Document.h"
#include "widgets/DesktopFont.h"
#include "widgets/DialogLayout.h"
#include "widgets/DialogUnits.h"
#include "widgets/ListColumns.h"
#include "widgets/ListFont.h"
#include "widgets/MessageBox.h"
#include "widgets/WindowKeys.h"

#include <QHeaderView>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

namespace corvane {

namespace {

// Lets the user add, rename and delete the document's categories in a sorted list. Each confirmed
// command writes to the document at once, logs a CategoryChange and rebuilds the list, so closing
// the window has nothing left to store. m_rows is the sorted copy behind the list widget, and a
// position in one is the same position in the other. Category codes count from 1 but the AppInfo
// block's slots from 0, hence the code - 1 throughout.
const QString kCaption = QStringLiteral("Edit category");
constexpr int kColumnWidth = 64;

} // namespace

// The window hints ask for a title bar without a close button, which leaves OK and its keys as the
// way out. The document and settings are held by reference and must outlive the window.
CatListWindow::CatListWindow(Document &doc, const ProgramSettings &settings, std::uint8_t result,
                             QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_doc(doc),
      m_settings(settings), m_result(result)
{
    setObjectName(QStringLiteral("CatList"));
    setWindowTitle(QStringLiteral("Edit categories"));
    setFont(WindowFont());
    setSizeGripEnabled(false);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("categoryList"));
    m_list->setAccessibleName(QStringLiteral("Categories"));
    m_list->setFont(ShownListFont(settings));
    m_list->setColumnCount(1);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setTextElideMode(Qt::ElideNone);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The single column is also the last one: stretched, it would fill the view and ignore both
    // the width set below and the user's dragging.
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_list->header()->resizeSection(0, DialogUnits(font()).toPixelsX(kColumnWidth));
    new ListColumns(m_list);
    ListColumns::LetBordersBeDragged(m_list);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { renameCategory(); });

    m_okButton = AddCommandButton(this, QStringLiteral("OK"), "okButton",
                                  QStringLiteral("Close window (Enter or Escape)"));
    m_newButton = AddCommandButton(this, QStringLiteral("New"), "newButton",
                                   QStringLiteral("New category (Insert)"));
    m_renameButton = AddCommandButton(this, QStringLiteral("&Rename"), "renameButton",
                                      QStringLiteral("Rename category (Alt-R)"));
    m_deleteButton = AddCommandButton(this, QStringLiteral("Delete"), "deleteButton",
                                      QStringLiteral("Delete category (Delet)"));
    SetWindowKey(m_okButton, QKeySequence(Qt::Key_Return));
    SetWindowKey(m_okButton, QKeySequence(Qt::Key_Enter));
    // Escape accepts too, since the changes are already in the document and there is nothing to
    // cancel.
    SetWindowKey(m_okButton, QKeySequence(Qt::Key_Escape));
    SetWindowKey(m_newButton, QKeySequence(Qt::Key_Insert));
    SetWindowKey(m_deleteButton, QKeySequence(Qt::Key_Delete));
    // "&Rename" carries Alt+R as its mnemonic.

    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_newButton, &QPushButton::clicked, this, &CatListWindow::newCategory);
    connect(m_renameButton, &QPushButton::clicked, this, &CatListWindow::renameCategory);
    connect(m_deleteButton, &QPushButton::clicked, this, &CatListWindow::deleteCategory);

    // The buttons stand in one row, each as wide as the design or its text.
    using L = DialogLayout;
    // In dialog units, each button starts where the one before it ends: 2 + 15 = 17, 17 + 18 = 35,
    // 35 + 29 = 64. The last ends at 64 + 26 = 90, level with the list's right edge at 2 + 88.
    m_layout = DialogLayout(
        QSize(92, 125),
        {
            {m_list, 2, 3, 88, 108, L::StretchWidth | L::StretchHeight},
            {m_okButton, 2, 114, 15, 10, L::StickBottom, L::Fit::Design},
            {m_newButton, 17, 114, 18, 10, L::StickBottom, L::Fit::Design, m_okButton},
            {m_renameButton, 35, 114, 29, 10, L::StickBottom, L::Fit::Design, m_newButton},
            {m_deleteButton, 64, 114, 26, 10, L::StickBottom, L::Fit::Design, m_renameButton},
        });
    resize(DialogUnits(font()).toPixels(m_layout.fittedSize(DialogUnits(font()))));
    // Qt holds back the resize event of a hidden window until it is shown, so the controls are
    // placed here by hand, after resize() has set the size that layOut() reads.
    layOut();
    fillRows();
    m_list->setFocus(Qt::OtherFocusReason);
}

// Reads the categories from the document once; afterwards the commands keep m_rows up to date
// themselves.
void CatListWindow::fillRows()
{
    m_rows = SortedCategories(m_doc.appInfo());
    showRows(0);
}

// Rebuilds the widget in the order of m_rows, which lets selectedRow() use an item's position as
// an index. A position outside the list, such as -1 when it is empty, selects nothing.
void CatListWindow::showRows(int selected)
{
    m_list->clear();
    for (const NamedCategory &row : m_rows)
        new QTreeWidgetItem(m_list, QStringList(FromAnsi(row.name)));
    if (selected >= 0 && selected < m_list->topLevelItemCount())
        m_list->setCurrentItem(m_list->topLevelItem(selected));
}

// Relies on m_rows being sorted by NamedCategoryLess; a row that compares equal to others goes
// after them.
void CatListWindow::placeRow(NamedCategory row)
{
    const auto at = std::upper_bound(m_rows.begin(), m_rows.end(), row, NamedCategoryLess);
    // Taken before the insert, which invalidates the iterator.
    const int index = int(at - m_rows.begin());
    m_rows.insert(at, std::move(row));
    showRows(index);
}

// Sets the index only when it returns true. It shows the warning itself, so callers just return on
// false.
bool CatListWindow::selectedRow(std::size_t *index)
{
    const int row = m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1;
    // Current and selected are separate states in Qt: an item can stay current after its selection
    // was cleared, so both are checked.
    if (row < 0 || row >= int(m_rows.size()) || m_list->selectedItems().isEmpty()) {
        ShowMessage(kCaption, MsgIcon::Warning, QStringLiteral("Select a category name!"));
        return false;
    }
    *index = std::size_t(row);
    return true;
}

void CatListWindow::newCategory()
{
    std::uint8_t code = 0;
    // Finds the lowest free code; 0 means none yet and ends up as "all used". With codes 2 and 3
    // taken, slots 1 and 2 are not free, slot 3 is, and the code becomes 4.
    for (std::uint8_t c = 2; c <= 16 && code == 0; ++c) {
        if (m_doc.appInfo().categoryFree(c - 1u))
            code = c;
    }
    if (code == 0) {
        ShowMessage(kCaption, MsgIcon::Warning,
                    QStringLiteral("All categories are used.\r\n"
                                   "Please delete a category before adding another."));
        return;
    }
    const std::optional<std::string> name = EditCat(m_doc, m_settings, std::string(), this);
    if (!name)
        return;
    m_doc.setCategoryName(code, *name);
    // The label is read back from the document, so the log and the list show what was stored
    // rather than what was typed.
    m_changes.push_back(
        {CategoryChange::Kind::Add, code, {}, m_doc.appInfo().categoryLabel(code - 1u)});
    placeRow({m_doc.appInfo().categoryLabel(code - 1u), code});
}

void CatListWindow::renameCategory()
{
    std::size_t index = 0;
    if (!selectedRow(&index))
        return;
    const std::optional<std::string> name = EditCat(m_doc, m_settings, m_rows[index].name, this);
    if (!name)
        return;
    // A copy, because the row leaves m_rows before placeRow() sorts it in again under its new
    // name.
    NamedCategory row = m_rows[index];
    m_rows.erase(m_rows.begin() + std::ptrdiff_t(index));
    // Must be read before setCategoryName() replaces it.
    const std::string before = m_doc.appInfo().categoryLabel(row.code - 1u);
    m_doc.setCategoryName(row.code, *name);
    row.name = m_doc.appInfo().categoryLabel(row.code - 1u);
    m_changes.push_back({CategoryChange::Kind::Rename, row.code, before, row.name});
    placeRow(std::move(row));
}

void CatListWindow::deleteCategory()
{
    std::size_t index = 0;
    if (!selectedRow(&index))
        return;
    const MsgButton answer = ShowMessage(
        QStringLiteral("Question"), MsgIcon::Warning,
        QStringLiteral("Deleting a category name will cause all entries in that category to be "
                       "moved to the Unfiled category.\r\nDo you wish to continue?"),
        MsgYes | MsgNo, MsgNo);
    if (answer != MsgYes)
        return;

    const std::uint8_t code = m_rows[index].code;
    // The label is saved before the delete, while the document still has it; the log needs it to
    // describe the change backwards.
    CategoryChange change{
        CategoryChange::Kind::Delete, code, m_doc.appInfo().categoryLabel(code - 1u), {}};
    change.moved = m_doc.deleteCategory(code);

    m_rows.erase(m_rows.begin() + std::ptrdiff_t(index));
    m_changes.push_back(std::move(change));
    m_result = kCategoryUnfiled;
    m_doc.markChanged();
    // Selects the row that moved up into the gap, or the new last one: deleting index 3 of four
    // rows gives min(3, 2) = 2. Deleting the only row gives min(0, -1) = -1, no selection.
    showRows(std::min(int(index), int(m_rows.size()) - 1));
}

void CatListWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layOut();
}

void CatListWindow::layOut()
{
    const DialogUnits du(font());
    // The layout is stated in dialog units, so the window's pixel size is converted back first.
    m_layout.place(du, QSize(du.fromPixelsX(width()), du.fromPixelsY(height())));
}

} // namespace corvane
