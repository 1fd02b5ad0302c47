// SPDX-License-Identifier: GPL-3.0-or-later
#include "messages/Warnings.h"

#include "store/Document.h"
#include "support/TestSupport.h"

#include <ostream>
#include <string>
#include <vector>

namespace corvane {
namespace {

using test::ProgramEndRecorder;
using test::ScriptedMessages;
using test::TempDirTest;

// One row of the table: the code, the error and the subject handed to ShowWarning, the button the
// scripted user presses, and then what must come of it. The answer and the result are kept apart
// because they can differ: Cancel in a box with only Yes and No comes back as Yes, its default
// button.
struct WarningCase {
    const char *name;
    int code;
    StoreError saved;
    std::string subject;
    MsgButton answer;
    // The expected box.
    const char *caption;
    MsgIcon icon;
    int buttons;
    MsgButton defaultButton;
    const char *text;
    MsgButton result;
    const char *haltText; // nullptr: no final box and no end of the program
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WarningCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const WarningCase &c, std::ostream *os)
{
    *os << c.name;
}

// The fields are the store's number and text, then the system's number and text. The blanks at the
// end of some texts are deliberate: the expected boxes show them removed before the number, as in
// "File Not Found (2)".
const StoreError kLayout{47, "Invalid Record Declaration  ", 0, ""};
const StoreError kKeys{46, "Key File Must Be Rebuilt", 0, ""};
const StoreError kNotFound{2, "File Not Found   ", 0, ""};
// The only one with a system error. Its box must show "No such file or directory (2)" and nothing
// of number 90 or its text.
const StoreError kNoFolder{90, "File System Error", 2, "No such file or directory  "};
const StoreError kChanged{89, "Record Changed By Another Station", 0, ""};
const StoreError kLocked{32, "File Is Already Locked", 0, ""};
const StoreError kOther{120, "Disk full ", 0, ""};

// The texts are compared character by character, with the two blanks between sentences and the
// missing blank after "file:". The first row's subject ends in blanks that must be gone from the
// box. WarnUpdateFailed has two rows because error 89 selects a text of its own, without number or
// subject.
const WarningCase kWarningCases[] = {
    {"InvalidFile", WarnInvalidFile, kLayout, "arbeit.tps  ", MsgOk, "Invalid File",
     MsgIcon::Warning, MsgOk, MsgOk,
     "Error: (Invalid Record Declaration (47)) accessing arbeit.tps.  Press OK to end this "
     "application.",
     MsgOk, "Invalid File!"},
    {"RebuildKeysYes", WarnRebuildKeys, kKeys, "arbeit.tps", MsgYes, "Invalid Key",
     MsgIcon::Question, MsgYes | MsgNo, MsgYes,
     "arbeit.tps key file is invalid.  Do you want to rebuild the key?", MsgYes, nullptr},
    {"RebuildKeysEscape", WarnRebuildKeys, kKeys, "arbeit.tps", MsgCancel, "Invalid Key",
     MsgIcon::Question, MsgYes | MsgNo, MsgYes,
     "arbeit.tps key file is invalid.  Do you want to rebuild the key?", MsgYes, nullptr},
    {"RebuildKeysNo", WarnRebuildKeys, kKeys, "arbeit.tps", MsgNo, "Invalid Key", MsgIcon::Question,
     MsgYes | MsgNo, MsgYes, "arbeit.tps key file is invalid.  Do you want to rebuild the key?",
     MsgNo, "Invalid Key!"},
    {"KeyRebuildFailed", WarnKeyRebuildFailed, kKeys, "arbeit.tps", MsgOk, "Key Rebuild Error",
     MsgIcon::Warning, MsgOk, MsgOk,
     "Error: (Key File Must Be Rebuilt (46)) repairing key for arbeit.tps.  Press OK to end this "
     "application.",
     MsgOk, "Error Rebuilding Key!"},
    {"CreateFailedShowsOsError", WarnCreateFailed, kNoFolder, "arbeit.tps", MsgOk,
     "File Creation Error", MsgIcon::Warning, MsgOk, MsgOk,
     "Error: (No such file or directory (2)) creating arbeit.tps.  Press OK to end this "
     "application.",
     MsgOk, "File Creation Error!"},
    {"OpenCreatedFailedNoBlankAfterColon", WarnOpenCreatedFailed, kNotFound, "arbeit.tps", MsgOk,
     "File Creation Error", MsgIcon::Warning, MsgOk, MsgOk,
     "Error: (File Not Found (2)) opening created file:arbeit.tps.  Press OK to end this "
     "application.",
     MsgOk, "File Creation Error!"},
    {"InsertFailed", WarnInsertFailed, kOther, "", MsgOk, "Record Insert Error", MsgIcon::Warning,
     MsgOk, MsgOk, "An error was experienced during the update of record.  Error: Disk full (120).",
     MsgOk, nullptr},
    {"UpdateChangedElsewhere", WarnUpdateFailed, kChanged, "Record Changed by Another Station",
     MsgOk, "Update Operation Error", MsgIcon::Warning, MsgOk, MsgOk,
     "This record was changed by another station.", MsgOk, nullptr},
    {"UpdateFailed", WarnUpdateFailed, kOther, "Work", MsgOk, "Update Operation Error",
     MsgIcon::Warning, MsgOk, MsgOk,
     "An error (Disk full (120)) was experienced when attempting to update a record from the "
     "file.  Probable Cause: Work.",
     MsgOk, nullptr},
    {"RetryUpdate", WarnRetryUpdate, kOther, "", MsgNo, "Record Update Error", MsgIcon::Warning,
     MsgYes | MsgNo | MsgCancel, MsgCancel,
     "An error was experienced changing this record.  Do you want to try to save again?", MsgNo,
     nullptr},
    {"DeleteFailed", WarnDeleteFailed, kOther, "Work", MsgOk, "Delete Operation Error",
     MsgIcon::Warning, MsgOk, MsgOk,
     "An error (Disk full (120)) was experienced when attempting to delete a record from the "
     "file Work.",
     MsgOk, nullptr},
    {"RetryDelete", WarnRetryDelete, kOther, "", MsgYes, "Record Update Error", MsgIcon::Warning,
     MsgYes | MsgNo | MsgCancel, MsgCancel,
     "An error was experienced deleting this record.  Do you want to try to save again?", MsgYes,
     nullptr},
    {"FileAccessEscape", WarnFileAccess, kLocked, "arbeit.tps", MsgCancel, "File Access Error",
     MsgIcon::Warning, MsgOk, MsgOk,
     "File (arbeit.tps) could not be opened.  Error: File Is Already Locked (32).", MsgCancel,
     nullptr},
};

class ShowWarningTest : public TempDirTest, public ::testing::WithParamInterface<WarningCase> {
protected:
    // Members are built in this order and destroyed in reverse, so the scripted boxes and the
    // recorder are in place before the document exists and outlast it.
    ScriptedMessages m_messages;
    ProgramEndRecorder m_ends;
    Document m_doc;
};

TEST_P(ShowWarningTest, ShowsTheCodesBoxAndEndsWhereItMust)
{
    const WarningCase &c = GetParam();
    // The answer has to be scripted before the call, because ShowWarning returns only after its
    // boxes have been answered. It is meant for the first box; the "Halt" box gets none of its
    // own.
    m_messages.answer(c.answer);

    const MsgButton result = ShowWarning(m_doc, c.code, c.subject, c.saved);
    EXPECT_EQ(result, c.result);
    // The warnings only show boxes; their caller ends the program.
    EXPECT_FALSE(m_ends.ended());
    // The code alone doesn't decide this: an invalid key ends the program after No but not after
    // Yes. That is why the result is passed along.
    EXPECT_EQ(WarningEndsProgram(c.code, result), c.haltText != nullptr);

    const std::vector<MessageRequest> &boxes = m_messages.boxes();
    // An ASSERT, since the lines below index the boxes and would read past the end if one were
    // missing.
    ASSERT_EQ(boxes.size(), c.haltText ? 2u : 1u);
    EXPECT_EQ(boxes[0].caption, QString::fromLatin1(c.caption));
    EXPECT_EQ(boxes[0].icon, c.icon);
    EXPECT_EQ(boxes[0].buttons, c.buttons);
    EXPECT_EQ(boxes[0].defaultButton, c.defaultButton);
    EXPECT_EQ(boxes[0].text, QString::fromLatin1(c.text));
    if (c.haltText) {
        EXPECT_EQ(boxes[1].caption, QStringLiteral("Halt"));
        EXPECT_EQ(boxes[1].icon, MsgIcon::Stop);
        EXPECT_EQ(boxes[1].buttons, MsgOk);
        EXPECT_EQ(boxes[1].defaultButton, MsgOk);
        EXPECT_EQ(boxes[1].text, QString::fromLatin1(c.haltText));
    }
}

// The row's name becomes part of the test's name, so it must be unique in the table and may hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Codes, ShowWarningTest, ::testing::ValuesIn(kWarningCases),
                         [](const ::testing::TestParamInfo<WarningCase> &info) {
                             return std::string(info.param.name);
                         });

class WarningTextTest : public TempDirTest {
protected:
    ScriptedMessages m_messages;
    ProgramEndRecorder m_ends;
    Document m_doc;
};

// The limit of 150 covers the text together with its number. 148 letters followed by " (47)" make
// 153, so the cut leaves the letters and " (", without digits or closing bracket.
TEST_F(WarningTextTest, ErrorTextIsCutAt150AndLosesItsTrailingBlanks)
{
    struct Case {
        StoreError saved;
        std::string expected;
    };
    const std::string a140(140, 'a');
    const std::string a148(148, 'a');
    const std::string a150(150, 'a');
    const Case cases[] = {
        // Blanks left at the cut are removed again.
        {{47, a140 + std::string(20, ' ') + "bbb", 0, ""}, a140},
        {{47, a148, 0, ""}, a148 + " ("},
        {{47, a150 + "   ", 0, ""}, a150},
        {{90, "File System Error", 13, a150 + "zzz"}, a150},
        {{90, "File System Error", 13, "Permission denied  "}, "Permission denied (13)"},
        {{2, "File Not Found   ", 0, ""}, "File Not Found (2)"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(WarningErrorText(m_doc, c.saved), c.expected) << c.saved.text << c.saved.osText;
    }

    // Shows the same text inside a whole message: only the error part is shortened, and the
    // closing bracket here comes from the sentence around it, not from the lost number.
    ShowWarning(m_doc, WarnInvalidFile, "arbeit.tps", cases[0].saved);
    ASSERT_FALSE(m_messages.boxes().empty());
    EXPECT_EQ(m_messages.boxes()[0].text,
              QString::fromStdString("Error: (" + a140 +
                                     ") accessing arbeit.tps.  Press OK to end this application."));
}

TEST_F(WarningTextTest, SavedErrorIsShownOnceThenTheCurrentError)
{
    m_doc.work().setFileName(m_doc.workFileName());
    ASSERT_TRUE(m_doc.work().create());
    ASSERT_TRUE(m_doc.work().open());
    // The second open fails on purpose and leaves error 52 as the current one of the working file.
    ASSERT_FALSE(m_doc.work().open());
    ASSERT_EQ(m_doc.work().lastError().number, kErrAlreadyOpen);

    // The error passed in counts for this call alone. The next call passes none and must fall back
    // to the current error of the working file, not repeat "Disk full".
    ShowWarning(m_doc, WarnInsertFailed, "", kOther);
    ShowWarning(m_doc, WarnInsertFailed, "");

    EXPECT_EQ(m_messages.texts(),
              (std::vector<QString>{
                  "An error was experienced during the update of record.  Error: Disk full (120).",
                  "An error was experienced during the update of record.  Error: File Already "
                  "Open (52).",
              }));
}

TEST_F(WarningTextTest, CurrentFileSystemErrorShowsTheOsTextAndNumber)
{
    // The folder doesn't exist, so creating the file fails in the system with error 2 and the
    // store reports kErrFileSystem.
    m_doc.setWorkFileName("nosuchdir/arbeit.tps");
    m_doc.work().setFileName(m_doc.workFileName());
    ASSERT_FALSE(m_doc.work().create());
    ASSERT_EQ(m_doc.work().lastError().number, kErrFileSystem);

    ShowWarning(m_doc, WarnDeleteFailed, "Work");

    ASSERT_EQ(m_messages.boxes().size(), 1u);
    const QString text = m_messages.boxes()[0].text;
    // The system's text is taken from the error itself, since its wording can depend on the system
    // and its language; only the number is fixed.
    EXPECT_EQ(text, QString::fromStdString("An error (" + m_doc.work().lastError().osText +
                                           " (2)) was experienced when attempting to delete a "
                                           "record from the file Work."));
    EXPECT_FALSE(text.contains("File System Error"));
    EXPECT_FALSE(text.contains("(90)"));
}

TEST_F(WarningTextTest, UnknownCodeShowsNothing)
{
    // No box belongs to code 6. The caller gets MsgCancel, the same value a cancelled box can
    // give, so the result alone doesn't tell that nothing was shown.
    EXPECT_EQ(ShowWarning(m_doc, 6, "arbeit.tps", kOther), MsgCancel);
    EXPECT_TRUE(m_messages.boxes().empty());
    EXPECT_FALSE(m_ends.ended());
}

} // namespace
} // namespace corvane
