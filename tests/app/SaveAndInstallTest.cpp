// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestSupport.h"

#include "app/SaveAndInstall.h"
#include "app/SetupForm.h"
#include "platform/ProgramSettings.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace corvane::test {
namespace {

// Tests SaveAndInstall, which saves the database and then starts the install tool with the saved
// file's name. The tests set the tool's location in settings, give doc a file name or leave it
// without one, and make the call. They then look at the message boxes and dialog requests
// recorded, the file on disk and doc's modified flag. Where a tool is meant to start,
// WaitForToolArguments tells which arguments reached it; the tool runs as a process of its own, so
// its arguments have to be waited for.
class SaveAndInstallTest : public AppTest {
protected:
    void useTool(const QString &tool)
    {
        settings.installToolPath = QFile::encodeName(tool).toStdString();
    }
    void saveTo(const QString &file) { doc.setPdbFileName(QFile::encodeName(file).toStdString()); }

    ProgramSettings settings;
};

TEST_F(SaveAndInstallTest, BlankLocationAsksForSetupAndSavesNothing)
{
    for (const char *location : {"", "   "}) {
        SCOPED_TRACE(location);
        settings.installToolPath = location;
        // Marked as changed so that modified() still being true afterwards shows that no save took
        // place.
        doc.markChanged();
        SaveAndInstall(doc, settings);
        ASSERT_FALSE(messages.boxes().empty());
        const MessageRequest &box = messages.boxes().back();
        EXPECT_EQ(box.caption, QString());
        EXPECT_EQ(box.icon, MsgIcon::None);
        EXPECT_EQ(box.text, QStringLiteral("Please enter location of instapp.exe in Setup."));
        EXPECT_EQ(box.buttons, MsgOk);
        EXPECT_TRUE(dialogs.requests().empty());
        EXPECT_TRUE(doc.modified());
    }
    // One box for each of the two locations, none twice.
    EXPECT_EQ(messages.boxes().size(), 2u);
    EXPECT_TRUE(QDir(dir()).entryList({QStringLiteral("*.pdb")}).isEmpty());
}

TEST_F(SaveAndInstallTest, OnlyBlanksCountAsNoLocation)
{
    // A tab is no blank: the tool is tried, and only the failed start is
    // left unreported.
    settings.installToolPath = "\t";
    const QString file = path(QStringLiteral("saved.pdb"));
    saveTo(file);
    SaveAndInstall(doc, settings);
    EXPECT_TRUE(messages.boxes().empty());
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(SaveAndInstallTest, LocationTypedWithTrailingBlanksStartsTheTool)
{
    const QString tool = WriteInstallTool(path(QStringLiteral("tool")));
    {
        SetupForm form(settings);
        form.show();
        auto *field = form.findChild<QLineEdit *>("location");
        ASSERT_NE(field, nullptr);
        field->setText(tool + QStringLiteral("  "));
        form.findChild<QPushButton *>("okay")->click();
    }
    const QString file = path(QStringLiteral("list.pdb"));
    saveTo(file);
    SaveAndInstall(doc, settings);
    // The tool lies at the path without the two blanks, so it can only have started if they were
    // dropped on the way.
    EXPECT_EQ(WaitForToolArguments(tool), QStringList{file});

    // Reads the stored settings afresh: the location must have been written by the form, not just
    // changed in memory.
    const ProgramSettings next = ReadProgramSettings();
    EXPECT_EQ(next.installToolPath, settings.installToolPath);
}

TEST_F(SaveAndInstallTest, PathWithBlanksAndShellCharactersArrivesAsOneArgument)
{
    const QString tool = WriteInstallTool(path(QStringLiteral("hand held")), "inst app");
    useTool(tool);
    // A shell would split this name at its blanks and expand $HOME and the backticks. A list of
    // exactly one unchanged argument shows that none had a hand in it.
    const QString file = path(QStringLiteral("my lists $HOME `true`; a&b 'c' \"d\".pdb"));
    saveTo(file);
    doc.markChanged();
    SaveAndInstall(doc, settings);
    EXPECT_EQ(WaitForToolArguments(tool), QStringList{file});
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(doc.modified());
    EXPECT_TRUE(messages.boxes().empty());
    EXPECT_TRUE(dialogs.requests().empty());
}

TEST_F(SaveAndInstallTest, FailedOrCancelledSaveStartsNoTool)
{
    const QString tool = WriteInstallTool(path(QStringLiteral("tool")));
    useTool(tool);

    // Never saved, dialog cancelled.
    dialogs.cancel();
    // The document has no file name yet, so the save has to ask for one, and the cancelled dialog
    // makes it fail.
    SaveAndInstall(doc, settings);
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(messages.texts(), std::vector<QString>{QStringLiteral("Saving pdb file failed.")});

    // A folder that cannot be written to.
    saveTo(path(QStringLiteral("missing/folder/list.pdb")));
    SaveAndInstall(doc, settings);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("missing/folder/list.pdb"))));

    // The next complete save starts the tool; had either failed run started
    // it, its line would come first.
    const QString file = path(QStringLiteral("list.pdb"));
    saveTo(file);
    SaveAndInstall(doc, settings);
    EXPECT_EQ(WaitForToolArguments(tool), QStringList{file});
}

TEST_F(SaveAndInstallTest, ToolThatCannotStartIsNotReportedAndTheFileStaysSaved)
{
    QFile notAProgram(path(QStringLiteral("readme.txt")));
    ASSERT_TRUE(notAProgram.open(QIODevice::WriteOnly));
    notAProgram.write("no program\n");
    notAProgram.close();
    // Two ways to fail: a path where nothing exists, and a file that exists but is no program.
    for (const QString &tool :
         {path(QStringLiteral("no/such/instapp.exe")), notAProgram.fileName()}) {
        SCOPED_TRACE(tool.toStdString());
        useTool(tool);
        const QString file = path(QStringLiteral("saved.pdb"));
        // Removed so that in the second round the file found below is that round's own and not
        // left from the first.
        QFile::remove(file);
        saveTo(file);
        doc.markChanged();
        SaveAndInstall(doc, settings);
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_FALSE(doc.modified());
        EXPECT_TRUE(messages.boxes().empty());
        // SaveAndInstall says nothing of a failed start, so the start is tried directly to prove
        // that this tool really cannot run.
        EXPECT_FALSE(StartInstallTool(tool, file));
    }
}

TEST_F(SaveAndInstallTest, NeverSavedDatabaseAsksForANameFirst)
{
    const QString tool = WriteInstallTool(path(QStringLiteral("tool")));
    useTool(tool);
    const QString file = path(QStringLiteral("new.pdb"));
    // The answer is set before the call, because SaveAndInstall opens the dialog while it runs.
    // The tool must then get the name chosen here.
    dialogs.choose(file);
    SaveAndInstall(doc, settings);
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].title, QStringLiteral("Save file"));
    EXPECT_EQ(WaitForToolArguments(tool), QStringList{file});
}

} // namespace
} // namespace corvane::test
