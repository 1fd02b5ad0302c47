// SPDX-License-Identifier: GPL-3.0-or-later
#include "RealProgram.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTest>

namespace corvane::test {

namespace {

// Runs the built program as a child process and reads what it leaves in files under its home. The
// constructor only prepares the folders and the environment, so start() has to come before a wait.
// The wait methods poll boxes() and settings(), which read their files anew at each call. A file
// that cannot be opened gives a null string here, so one not yet written simply does not contain
// the text.
QString FileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

RealProgram::RealProgram(const QString &home, const QString &runtimeFolder, const QString &answers)
    : m_home(home)
{
    QDir().mkpath(home + QStringLiteral("/.config"));
    QDir().mkpath(runtimeFolder);
    // The XDG rules want the runtime folder open to its owner alone, mode 0700; mkpath leaves the
    // mode to the umask.
    QFile::setPermissions(runtimeFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(CORVANE_BOX_ANSWERER));
    // A sanitized build wants its runtime first; the answerer comes before it.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":verify_asan_link_order=0"));
    // The same path that boxes() reads; change both together.
    environment.insert(QStringLiteral("CORVANE_TEST_BOXES"), home + QStringLiteral("/boxes.txt"));
    environment.insert(QStringLiteral("CORVANE_TEST_ANSWERS"), answers);
    m_process.setProcessEnvironment(environment);
}

RealProgram::~RealProgram()
{
    if (!running())
        return;
    // Asks first, so the program can end in its own way, and kills it after ten seconds. The last
    // wait reaps it before QProcess is destroyed.
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

void RealProgram::start(const QString &folder, const QStringList &arguments)
{
    m_process.setWorkingDirectory(folder);
    m_process.start(QStringLiteral(CORVANE_APP_PATH), arguments);
    m_process.waitForStarted();
}

int RealProgram::finish(int ms)
{
    if (!m_process.waitForFinished(ms)) {
        m_process.kill();
        m_process.waitForFinished();
        return -1;
    }
    // A crash counts as -1 too, since exitCode() means something only after a normal exit.
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

void RealProgram::kill()
{
    m_process.kill();
    m_process.waitForFinished();
}

bool RealProgram::waitForBox(const QString &text, int ms) const
{
    return QTest::qWaitFor([&] { return boxes().contains(text); }, ms);
}

bool RealProgram::waitForSetting(const QString &text, int ms) const
{
    return QTest::qWaitFor([&] { return settings().contains(text); }, ms);
}

QString RealProgram::boxes() const
{
    return FileText(m_home + QStringLiteral("/boxes.txt"));
}

QString RealProgram::settings() const
{
    return FileText(m_home + QStringLiteral("/.config/corvane.ini"));
}

} // namespace corvane::test
