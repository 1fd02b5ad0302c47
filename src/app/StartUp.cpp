#include "app/StartUp.h"

#include "app/Main.h"
#include "platform/AnsiCodec.h"
#include "platform/Cleanup.h"
#include "platform/Limits.h"
#include "platform/PathText.h"
#include "platform/Profile.h"
#include "records/BrowseRecord.h"
#include "store/DocumentState.h"

#include <QApplication>

namespace corvane {

void LoadStartSettings(DocumentState &doc)
{
    const QString face = ReadProfileString(QStringLiteral("Global"), QStringLiteral("TypeFace"),
                                           QStringLiteral("MS Sans Serif"), kSettingsFile)
                             .left(kFaceLength);
    std::string faceBytes;
    // A face that Windows-1252 cannot hold keeps the default.
    if (ToAnsi(face, &faceBytes))
        doc.listFontFace = faceBytes;
    doc.listFontSize = ReadProfileInt(QStringLiteral("Global"), QStringLiteral("FontSize"),
                                      QStringLiteral("9"), kSettingsFile);
    doc.listFontStyle = ReadProfileInt(QStringLiteral("Global"), QStringLiteral("FontStyle"),
                                       QStringLiteral("400"), kSettingsFile);
    doc.installToolPath = ReadInstallToolPath();
}

void InstallBrowserStarter(Main &frame)
{
    frame.setBrowserStarter(
        [](Main &main, DocumentState &state) { return BrowseRecord(state, main.mdiArea()); });
}

int RunCorvane(int argc, char **argv)
{
    QApplication app(argc, argv);
    InstallCleanupOnSignals();
    QApplication::setApplicationName(QStringLiteral("corvane"));
    QApplication::setDesktopFileName(QStringLiteral("corvane"));

    DocumentState doc;
    LoadStartSettings(doc);
    Main frame(doc);
    InstallBrowserStarter(frame);
    QApplication::setWindowIcon(frame.windowIcon());
    frame.open();
    return app.exec();
}

} // namespace corvane
