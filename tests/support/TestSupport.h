// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ProgramEnd.h"
#include "widgets/FileDialogs.h"
#include "widgets/FontDialogs.h"
#include "widgets/MessageBox.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::test {

// Every test runs in a fresh temporary folder as the current directory, with
// its own home and configuration folder.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString dir() const { return m_dir.path(); }

    // Whole-file helpers; a missing file reads as "<missing>".
    static void WriteFile(const QString &file, const QByteArray &bytes);
    static QByteArray ReadFile(const QString &file);

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_runtime; // outside the folder, which tests list
    QString m_oldCwd;
    QByteArray m_oldHome;
    QByteArray m_oldRuntime; // empty: none was set
};

// Bytes for a failure message: printable ASCII as it is, the rest as \xHH.
std::string Escaped(std::string_view bytes);

// Installs an answerer (message boxes, file or font dialogs) for the guard's
// life; the previous one comes back also when an assertion ends the test.
template <class Answerer> class Answering {
public:
    using Setter = Answerer (*)(Answerer);
    Answering(Setter set, Answerer answerer) : m_set(set), m_previous(set(std::move(answerer))) {}
    ~Answering() { m_set(std::move(m_previous)); }
    Answering(const Answering &) = delete;
    Answering &operator=(const Answering &) = delete;

private:
    Setter m_set;
    Answerer m_previous;
};

// Records every message box and answers from a queue; an empty queue
// answers the box's default button.
class ScriptedMessages {
public:
    ScriptedMessages();
    ~ScriptedMessages();

    void answer(MsgButton button) { m_answers.push_back(button); }
    const std::vector<MessageRequest> &boxes() const { return m_boxes; }
    std::vector<QString> texts() const;

private:
    MessageAnswerer m_previous;
    std::deque<MsgButton> m_answers;
    std::vector<MessageRequest> m_boxes;
};

// Answers file dialogs from a queue: a path chooses it, an empty optional
// (null QString) cancels. An empty queue cancels.
class ScriptedFileDialogs {
public:
    ScriptedFileDialogs();
    ~ScriptedFileDialogs();

    void choose(const QString &path) { m_answers.push_back(path); }
    void cancel() { m_answers.push_back(QString()); }
    const std::vector<FileDialogRequest> &requests() const { return m_requests; }

private:
    FileDialogAnswerer m_previous;
    std::deque<QString> m_answers;
    std::vector<FileDialogRequest> m_requests;
};

// Watches the program's own end for the guard's life; the end asked for
// is forgotten afterwards, so that the next case runs Qt's loops again.
class ProgramEndRecorder {
public:
    ProgramEndRecorder();
    ~ProgramEndRecorder();
    ProgramEndRecorder(const ProgramEndRecorder &) = delete;
    ProgramEndRecorder &operator=(const ProgramEndRecorder &) = delete;

    bool ended() const { return ProgramEnding(); }
    // The status asked for, once; empty while the program goes on.
    std::vector<int> statuses() const;
};

} // namespace corvane::test
