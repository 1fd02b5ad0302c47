// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the frame, its menus, an information window and the setup window to
// PNG files, to look at them: app_snapshot OUTPUT_FOLDER
#include "app/AboutWindow.h"
#include "app/Main.h"
#include "app/SetupForm.h"
#include "store/Document.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

// Builds a real frame over an empty document and grabs it in stages: alone, with a menu popped up,
// with an information window over an opened database, and last the setup window. The waits between
// stages let the event loop paint and deliver posted notices, without which a picture would show
// the state before. It ends with 2 when no folder is given and 1 when a window is never exposed.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QDir out(QString::fromLocal8Bit(argv[1]));
    corvane::Document doc;
    corvane::ProgramSettings settings;
    settings.installToolPath = "/opt/handheld/instapp.exe";
    corvane::Main frame(doc, settings);
    frame.show();
    if (!QTest::qWaitForWindowExposed(&frame))
        return 1;
    QTest::qWait(200);
    frame.grab().save(out.filePath("frame.png"));

    for (const char *name : {"fileMenu", "editMenu"}) {
        auto *menu = frame.findChild<QMenu *>(QLatin1String(name));
        menu->popup(frame.mapToGlobal(QPoint(0, 0)));
        QTest::qWait(200);
        menu->grab().save(out.filePath(QLatin1String(name) + ".png"));
        menu->hide();
    }

    // The notice is only posted, so the wait below is what lets the frame enable its database
    // commands before the grab.
    doc.tellOpened();
    QTest::qWait(50);
    frame.about();
    QTest::qWait(200);
    frame.grab().save(out.filePath("frame-open-about.png"));

    corvane::SetupForm form(frame.settings(), &frame);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    QTest::qWait(200);
    form.grab().save(out.filePath("setup.png"));
    return 0;
}
