// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestSupport.h"

#include "platform/AnsiCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

namespace corvane::test {

// Gives the tests their surroundings: a temporary folder as home and current folder, scripted
// answers for message boxes and file dialogs, and a clean-up after a test that ends the program.
// SetUp saves the old folder, home and runtime folder before it replaces them, and TearDown puts
// these back. The scripted guards install a callback that records a request and takes the front
// answer of a queue. Their destructors restore the callback found before, so nested guards must
// end in the reverse order of their start.
std::string Escaped(std::string_view bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The loop variable is unsigned so that the shift gives an index from 0 to 15: 0xE9 becomes
    // \xE9. The backslash is escaped too, so a real one cannot be taken for the start of an
    // escape.
    for (const unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            out += "\\x";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return '"' + out + '"';
}

void TempDirTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_oldCwd = QDir::currentPath();
    m_oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(".config")));
    qunsetenv("XDG_STATE_HOME"); // the home's own, ~/.local/state
    // A runtime folder of its own, so that a Corvane the user (or another
    // test) runs meanwhile never takes this test's program's file.
    m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(m_runtime.isValid());
    // A runtime folder has to belong to its user alone, which is mode 0700.
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    QStandardPaths::setTestModeEnabled(true);
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
}

void TempDirTest::TearDown()
{
    // The code page is the program's, so one test's choice would be the next one's.
    SetDatabaseCodePage(CodePage::Windows1252);
    // Leaves the temporary folder before the members that own it are destroyed and remove it.
    QDir::setCurrent(m_oldCwd);
    qputenv("HOME", m_oldHome);
    if (m_oldRuntime.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
}

void TempDirTest::WriteFile(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray TempDirTest::ReadFile(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

ScriptedMessages::ScriptedMessages()
{
    // The callback holds this, so the object must stay where it is until its destructor has taken
    // the callback out.
    m_previous = SetMessageAnswerer([this](const MessageRequest &request) {
        m_boxes.push_back(request);
        if (m_answers.empty())
            return request.defaultButton;
        const MsgButton answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    });
}

ScriptedMessages::~ScriptedMessages()
{
    SetMessageAnswerer(m_previous);
}

std::vector<QString> ScriptedMessages::texts() const
{
    std::vector<QString> result;
    for (const MessageRequest &box : m_boxes)
        result.push_back(box.text);
    return result;
}

ScriptedFileDialogs::ScriptedFileDialogs()
{
    m_previous = SetFileDialogAnswerer([this](const FileDialogRequest &request, QString *path) {
        m_requests.push_back(request);
        if (m_answers.empty())
            return false;
        const QString answer = m_answers.front();
        m_answers.pop_front();
        // A null answer cancels and leaves the caller's path untouched. An empty string that is
        // not null would count as a chosen path.
        if (answer.isNull())
            return false;
        *path = answer;
        return true;
    });
}

ScriptedFileDialogs::~ScriptedFileDialogs()
{
    SetFileDialogAnswerer(m_previous);
}

ProgramEndRecorder::ProgramEndRecorder()
{
    EXPECT_FALSE(ProgramEnding()) << "an earlier case's end was never forgotten";
}

ProgramEndRecorder::~ProgramEndRecorder()
{
    if (!ProgramEnding())
        return;
    ClearProgramEnd();
    // The end left Qt's loops returning at once; a run of the application's
    // own loop, ended at once, makes them wait again.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

std::vector<int> ProgramEndRecorder::statuses() const
{
    return ProgramEnding() ? std::vector<int>{ProgramEndStatus()} : std::vector<int>{};
}

} // namespace corvane::test
