// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into the real program (LD_PRELOAD) by its end-to-end tests: answers
// the program's message boxes from outside its code, as a user would, and
// writes each box down. CORVANE_TEST_ANSWERS holds "caption=button;..." with
// the object name of the button to press; CORVANE_TEST_BOXES names the file
// that each box is appended to as "caption|text" (its line breaks as
// blanks), before it is answered. A box whose caption has no answer stays
// open.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace {

void AnswerBox()
{
    static QPointer<QMessageBox> answered;
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box == answered)
        return;
    answered = box;
    const QString caption = box->windowTitle();
    {
        // Closed before the press: the program may end from it.
        QFile log(qEnvironmentVariable("CORVANE_TEST_BOXES"));
        if (log.open(QIODevice::Append))
            log.write((caption + QLatin1Char('|') + QString(box->text()).replace(u'\n', u' ') +
                       QLatin1Char('\n'))
                          .toUtf8());
    }
    for (const QString &answer : qEnvironmentVariable("CORVANE_TEST_ANSWERS").split(u';')) {
        const qsizetype equals = answer.indexOf(u'=');
        if (equals < 0 || answer.left(equals) != caption)
            continue;
        if (auto *button = box->findChild<QAbstractButton *>(answer.mid(equals + 1)))
            button->click();
        return;
    }
}

void StartAnswering()
{
    // Called while the application is still being made: the timer starts
    // once its loop runs.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            auto *timer = new QTimer(QCoreApplication::instance());
            QObject::connect(timer, &QTimer::timeout, &AnswerBox);
            timer->start(20);
        },
        Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartAnswering)
