// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "categories/CategoryChange.h"
#include "format/Categories.h"
#include "widgets/DialogLayout.h"

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QTreeWidget;
class QPushButton;

namespace corvane {

class Document;
struct ProgramSettings;

// The window "Edit categories": adds, renames and deletes named categories,
// each change written into the AppInfo block at once.
class CatListWindow : public QDialog {
    Q_OBJECT
public:
    CatListWindow(Document &doc, const ProgramSettings &settings, std::uint8_t result,
                  QWidget *parent = nullptr);

    // The given byte, or 98 once a category has been deleted.
    std::uint8_t result() const { return m_result; }
    const std::vector<NamedCategory> &rows() const { return m_rows; }
    // What was added, renamed and deleted, in order.
    const std::vector<CategoryChange> &changes() const { return m_changes; }
    // The controls' geometry, stated once.
    const DialogLayout &layout() const { return m_layout; }

    void newCategory();
    void renameCategory();
    void deleteCategory();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fillRows();
    // Puts the row at its sorted place, shows the list and selects it.
    void placeRow(NamedCategory row);
    void showRows(int selected);
    bool selectedRow(std::size_t *index);
    void layOut();

    Document &m_doc;
    const ProgramSettings &m_settings;
    std::uint8_t m_result;
    std::vector<NamedCategory> m_rows;
    std::vector<CategoryChange> m_changes;
    QTreeWidget *m_list = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_newButton = nullptr;
    QPushButton *m_renameButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    DialogLayout m_layout;
};

} // namespace corvane
