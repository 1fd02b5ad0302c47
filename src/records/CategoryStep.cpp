// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/CategoryStep.h"

#include "format/PdbFormat.h"
#include "messages/Warnings.h"
#include "records/BrowseRecordWindow.h"
#include "rows/BrowseRows.h"
#include "store/Document.h"

#include <QString>

#include <utility>

namespace corvane {

namespace {

const char kWorkLabel[] = "Work";
// By CategoryChange::Kind.
const char *const kStepTexts[] = {"Add Category", "Rename Category", "Delete Category"};

// The moved records to their category again, or to Unfiled again: all of
// them or, after the store's warning, none.
bool MoveRecords(Document &doc, const std::vector<std::int64_t> &moved, std::uint8_t code)
{
    if (doc.moveRecords(moved, code))
        return true;
    ShowWarning(doc, WarnUpdateFailed, kWorkLabel, doc.rollBack());
    return false;
}

} // namespace

CategoryStep::CategoryStep(CategoryChange change)
    : HistoryStep(QString::fromLatin1(kStepTexts[int(change.kind)])), m_change(std::move(change))
{
}

bool CategoryStep::carryOut(bool forward, Document &doc, BrowseRecordWindow &browser)
{
    // Read first: the browser's list follows the names as they change.
    std::uint8_t shown = browser.currentCategory();
    if (!m_change.moved.empty() &&
        !MoveRecords(doc, m_change.moved, forward ? kCategoryUnfiled : m_change.code))
        return false;
    doc.setCategoryName(m_change.code, forward ? m_change.after : m_change.before);
    // The filter stays on the category it shows. Where that one goes, it
    // turns where its records went, as the editor's delete does (on All
    // for an add taken back, which held none); an undone delete shows the
    // records it takes back out of Unfiled.
    const bool deletion = m_change.kind == CategoryChange::Kind::Delete;
    const bool gone = doc.appInfo().categoryFree(m_change.code - 1u);
    if (shown == m_change.code && gone)
        shown = deletion ? kCategoryUnfiled : kCategoryAll;
    else if (deletion && !forward && shown == kCategoryUnfiled && !m_change.moved.empty())
        shown = m_change.code;
    browser.followCategories(shown);
    return true;
}

} // namespace corvane
