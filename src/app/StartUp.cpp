// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartUp.h"

#include "app/Main.h"
#include "app/SingleInstance.h"
#include "files/UnsavedWork.h"
#include "listfile/ListDocumentFiles.h"
#include "platform/Cleanup.h"
#include "platform/ProgramEnd.h"
#include "platform/ProgramSettings.h"
#include "records/BrowseRecord.h"
#include "store/Document.h"
#include "widgets/WindowKeys.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyle>
#include <QTimer>

#include <cstdio>
#include <string_view>

namespace corvane {

void InstallBrowserStarter(Main &frame)
{
    frame.setBrowserStarter([](Main &main, Document &state, const DatabaseSource &source) {
        return BrowseRecord(state, main.settings(), main.mdiArea(), source, &main,
                            [&main] { main.browserEnded(); });
    });
}

namespace {

const char kUsage[] = "Usage: corvane [FILE.pdb]\n"
                      "\n"
                      "Edits the databases of the handheld's List application. A file given\n"
                      "is opened as File > Open opens it; while Corvane runs, it is handed to\n"
                      "the Corvane running, and this start ends.\n"
                      "\n"
                      "  -h, --help      this text\n"
                      "  -v, --version   the version";

// Answered before the application starts, so that neither needs a display.
int AnswerInfoOptions(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--help" || argument == "-h") {
            std::puts(kUsage);
            return 0;
        }
        if (argument == "--version" || argument == "-v") {
            std::puts("corvane " CORVANE_VERSION);
            return 0;
        }
    }
    return -1;
}

void RaiseWindow(QWidget *window)
{
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

// A later start's file, taken as if chosen from Recent Files; refused, as
// every command is, while a window of ours waits for an answer.
SingleInstance::Reply ReceiveHandOver(Main &frame, const QString &file)
{
    RaiseWindow(&frame);
    if (QWidget *modal = QApplication::activeModalWidget())
        RaiseWindow(modal);
    if (file.isEmpty())
        return SingleInstance::Reply::Raised;
    if (ModalWindowOpen() || ProgramEnding()) {
        QApplication::beep();
        return SingleInstance::Reply::Refused;
    }
    // Answered first: the open may ask its save question for as long as
    // the user takes.
    QTimer::singleShot(0, &frame, [&frame, file] {
        if (QFileInfo::exists(file))
            frame.openRecentFile(file);
        else
            frame.openFile(file); // reported as a first start reports it
    });
    return SingleInstance::Reply::Opened;
}

} // namespace

QString FileToOpen(const QStringList &arguments)
{
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')))
            return argument;
    }
    return QString();
}

int RunCorvane(int argc, char **argv)
{
    if (const int status = AnswerInfoOptions(argc, argv); status >= 0)
        return status;
    QApplication app(argc, argv);
    const QString file = FileToOpen(QCoreApplication::arguments().mid(1));
    SingleInstance instance;
    const SingleInstance::HandOver handOver = instance.handOver(file);
    if (handOver == SingleInstance::HandOver::Done)
        return 0;
    if (handOver == SingleInstance::HandOver::Refused) {
        std::fprintf(stderr, "%s\n", qPrintable(SingleInstance::RefusedText(file)));
        return 1;
    }
    InstallCleanupOnSignals();
    QApplication::setApplicationName(QStringLiteral("corvane"));
    QApplication::setDesktopFileName(QStringLiteral("org.corvane.Corvane"));

    Document doc;
    UseListFiles(doc);
    Main frame(doc, ReadProgramSettings());
    InstallBrowserStarter(frame);
    QApplication::setWindowIcon(frame.windowIcon());
    // Ended from outside (the session's end, kill): what is not saved is kept
    // for the next start, in a file of its own or else in the working file.
    DeferSignalsToEventLoop([&doc](int) {
        if (doc.modified() && KeepUnsavedWork(doc).isEmpty())
            KeepOnSignal(doc.workFileName());
    });
    instance.setReceiver(
        [&frame](const QString &handed) { return ReceiveHandOver(frame, handed); });
    frame.open();
    if (handOver == SingleInstance::HandOver::Silent) {
        // Another Corvane may be there, only busy: not exactly over it.
        const int step = frame.style()->pixelMetric(QStyle::PM_TitleBarHeight);
        frame.move(frame.pos() + QPoint(step, step));
    }
    QTimer::singleShot(0, &frame, [&frame, file] {
        if (!file.isEmpty())
            frame.openFile(file);
        // After the file asked for: a Yes replaces it, as Recent Files would.
        if (const QString kept = ReportKeptWork(); !kept.isEmpty())
            frame.openRecentFile(kept);
    });
    // An end asked for before the loop runs would be lost: exec() starts afresh.
    if (ProgramEnding())
        return ProgramEndStatus();
    return app.exec();
}

} // namespace corvane
