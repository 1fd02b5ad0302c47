// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace corvane::test {

// The built corvane as a process of its own on the offscreen platform, with
// a home, a configuration folder and a runtime folder given, its message
// boxes answered from outside (CORVANE_TEST_ANSWERS, "caption=button;...")
// and written down in "boxes.txt" in its home. Ended, if still running,
// when it goes.
class RealProgram {
public:
    RealProgram(const QString &home, const QString &runtimeFolder,
                const QString &answers = QString());
    ~RealProgram();
    RealProgram(const RealProgram &) = delete;
    RealProgram &operator=(const RealProgram &) = delete;

    void start(const QString &folder, const QStringList &arguments);
    // Its exit code, or -1 when it did not end in time (it is killed then).
    int finish(int ms = 30000);
    void kill();
    bool running() const { return m_process.state() != QProcess::NotRunning; }

    // Polls until the text shows up in the boxes written down or the
    // settings file; false after the time.
    bool waitForBox(const QString &text, int ms = 20000) const;
    bool waitForSetting(const QString &text, int ms = 20000) const;

    QString boxes() const;
    QString settings() const;
    QString standardError() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    QString m_home;
    QProcess m_process;
};

} // namespace corvane::test
