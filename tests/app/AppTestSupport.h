// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Main.h"
#include "store/Document.h"
#include "support/TestSupport.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class QWidget;

namespace corvane::test {

// A document whose working store holds one record, so that a save can
// really write a file.
class AppTest : public TempDirTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The settings file's whole text, empty when there is none.
    QString settingsText() const;

    Document doc;
    ScriptedMessages messages;
    ScriptedFileDialogs dialogs;
};

// The frame on screen with the real browser behind New and Open, as the
// user starts it.
class OpenFrameTest : public TempDirTest {
public:
    void SetUp() override;
    void TearDown() override;

    Document doc;
    ScriptedMessages messages;
    ScriptedFileDialogs dialogs;
    std::unique_ptr<Main> frame;
};

// Fails the test when the frame has no such action or it is disabled.
void Trigger(QWidget *window, const char *actionName);

// A real program in place of the install tool: each run appends its
// arguments, one a line, to "arguments.txt" in the tool's folder.
QString WriteInstallTool(const QString &folder, const QString &name = QStringLiteral("instapp"));
QStringList ToolArguments(const QString &toolPath);
// Polls until the tool has written at least that many lines.
QStringList WaitForToolArguments(const QString &toolPath, int lines = 1);

} // namespace corvane::test
