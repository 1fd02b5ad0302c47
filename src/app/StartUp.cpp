#include "app/StartUp.h"

#include "app/Main.h"
#include "files/UnsavedWork.h"
#include "platform/Cleanup.h"
#include "platform/ProgramEnd.h"
#include "platform/ProgramSettings.h"
#include "records/BrowseRecord.h"
#include "store/DocumentState.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <string_view>

namespace corvane {

void InstallBrowserStarter(Main &frame)
{
    frame.setBrowserStarter([](Main &main, DocumentState &state, const DatabaseSource &source) {
        return BrowseRecord(state, main.settings(), main.mdiArea(), source, &main,
                            [&main] { main.browserEnded(); });
    });
}

namespace {

const char kUsage[] = "Usage: corvane [FILE.pdb]\n"
                      "\n"
                      "Edits the databases of the handheld's List application. A file given\n"
                      "is opened as File > Open opens it.\n"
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
    InstallCleanupOnSignals();
    QApplication::setApplicationName(QStringLiteral("corvane"));
    QApplication::setDesktopFileName(QStringLiteral("org.corvane.Corvane"));

    DocumentState doc;
    Main frame(doc, ReadProgramSettings());
    InstallBrowserStarter(frame);
    QApplication::setWindowIcon(frame.windowIcon());
    // Ended from outside (the session's end, kill): what is not saved is kept
    // for the next start, in a file of its own or else in the working file.
    DeferSignalsToEventLoop([&doc](int) {
        if (doc.modified && KeepUnsavedWork(doc).isEmpty())
            KeepOnSignal(doc.workFileName);
    });
    frame.open();
    const QString file = FileToOpen(QCoreApplication::arguments().mid(1));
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
