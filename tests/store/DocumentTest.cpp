// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Document.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace corvane {
namespace {

struct ModifiedCase {
    const char *name;
    std::function<void(Document &)> act;
    bool modified;
    std::vector<bool> told; // what modifiedChanged said, in order
};

// Every way the document's Modified moves, each told once and only when it
// actually changes.
TEST(DocumentTest, ModifiedChangesOnlyThroughItsIntentAndSaysSoOnce)
{
    const ModifiedCase cases[] = {
        {"a change", [](Document &d) { d.markChanged(); }, true, {true}},
        {"two changes", [](Document &d) { d.markChanged(), d.markChanged(); }, true, {true}},
        {"a change dropped",
         [](Document &d) { d.markChanged(), d.dropChanges(); },
         false,
         {true, false}},
        {"a change saved",
         [](Document &d) { d.markChanged(), d.markSaved(); },
         false,
         {true, false}},
        {"a save of nothing", [](Document &d) { d.markSaved(); }, false, {}},
        {"a lasting change", [](Document &d) { d.markLastingChange(); }, true, {true}},
        {"history away from the save", [](Document &d) { d.followHistory(false); }, true, {true}},
        {"history back at the save",
         [](Document &d) { d.followHistory(false), d.followHistory(true); },
         false,
         {true, false}},
    };
    for (const ModifiedCase &c : cases) {
        SCOPED_TRACE(c.name);
        Document doc;
        std::vector<bool> told;
        QObject::connect(&doc, &Document::modifiedChanged,
                         [&](bool modified) { told.push_back(modified); });
        c.act(doc);
        EXPECT_EQ(doc.modified(), c.modified);
        EXPECT_EQ(told, c.told);
    }
}

// The undo history tells a save from a lasting change by their order on one clock.
TEST(DocumentTest, SaveAndLastingChangeAreStampedInTheirOrder)
{
    Document doc;
    doc.markSaved();
    doc.markLastingChange();
    EXPECT_LT(doc.marks().saved, doc.marks().lasting);
    doc.markSaved();
    EXPECT_GT(doc.marks().saved, doc.marks().lasting);
    EXPECT_EQ(doc.marks().clock, doc.marks().saved);
}

// A copy that is no save puts back Modified and the marks as they were.
TEST(DocumentTest, AnEditStateRestoredUndoesASave)
{
    Document doc;
    doc.markLastingChange();
    const Document::EditState before = doc.editState();
    doc.markSaved();
    std::vector<bool> told;
    QObject::connect(&doc, &Document::modifiedChanged,
                     [&](bool modified) { told.push_back(modified); });
    doc.restoreEditState(before);
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(doc.marks(), before.marks);
    EXPECT_EQ(told, std::vector<bool>{true});
}

} // namespace
} // namespace corvane
