// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestSupport.h"

#include "app/StartUp.h"

#include "listfile/ListDocumentFiles.h"
#include "platform/Profile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QWidget>

namespace corvane::test {

// Runs the base set-up first, then makes and opens the working store under the document's own file
// name and adds one record from the buffer. The asserts stop the set-up at the first store call
// that fails, as each call needs the one before it.
void AppTest::SetUp()
{
    TempDirTest::SetUp();
    UseListFiles(doc);
    doc.work().setFileName(doc.workFileName());
    ASSERT_TRUE(doc.work().create()) << doc.work().lastError().text;
    ASSERT_TRUE(doc.work().open()) << doc.work().lastError().text;
    doc.work().clearBuffer();
    doc.work().buffer().catNr = 98;
    doc.work().buffer().field1 = "Milk";
    doc.work().buffer().field2 = "2 bottles";
    ASSERT_TRUE(doc.work().add()) << doc.work().lastError().text;
}

void AppTest::TearDown()
{
    doc.work().close();
    TempDirTest::TearDown();
}

QString AppTest::settingsText() const
{
    QFile file(ProfilePath(QString::fromLatin1(kSettingsFile)));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void OpenFrameTest::SetUp()
{
    TempDirTest::SetUp();
    UseListFiles(doc);
    frame = std::make_unique<Main>(doc, ProgramSettings());
    InstallBrowserStarter(*frame);
    frame->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
}

void OpenFrameTest::TearDown()
{
    // The frame was built on doc, so it is destroyed here, while doc still exists and before the
    // base tear-down.
    doc.dropChanges();
    frame.reset();
    TempDirTest::TearDown();
}

// Both failures are recorded without ending the caller, which runs on with nothing triggered.
void Trigger(QWidget *window, const char *actionName)
{
    auto *action = window->findChild<QAction *>(QLatin1String(actionName));
    if (!action) {
        ADD_FAILURE() << "no action " << actionName;
        return;
    }
    if (!action->isEnabled()) {
        ADD_FAILURE() << "action " << actionName << " is disabled";
        return;
    }
    action->trigger();
}

QString WriteInstallTool(const QString &folder, const QString &name)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }
    // The script finds its folder from its own path, whatever directory it is run in. A run with
    // the arguments -a and "b c" adds two lines, "-a" and "b c".
    file.write("#!/bin/sh\n"
               "out=\"$(dirname \"$0\")/arguments.txt\"\n"
               "for argument in \"$@\"; do printf '%s\\n' \"$argument\" >> \"$out\"; done\n");
    file.close();
    // Without the owner's execute bit the script could not be started as a program.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QStringList ToolArguments(const QString &toolPath)
{
    QFile file(QFileInfo(toolPath).dir().filePath(QStringLiteral("arguments.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // A text ending in a newline splits into one empty piece too many: "a\nb\n" gives "a", "b" and
    // "", and the last is dropped.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// Gives up after ten seconds and then returns what the last look found, even if that is fewer
// lines.
QStringList WaitForToolArguments(const QString &toolPath, int lines)
{
    QStringList arguments;
    const bool arrived = QTest::qWaitFor(
        [&] {
            arguments = ToolArguments(toolPath);
            return arguments.size() >= lines;
        },
        10000);
    EXPECT_TRUE(arrived) << "the install tool wrote nothing";
    return arguments;
}

} // namespace corvane::test
