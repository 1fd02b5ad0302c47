// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Manual.h"

#include "app/HelpWindow.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>

namespace corvane {

namespace {

struct WindowSection {
    const char *windowName;
    const char *section;
};

// Each window's object name and the heading of the manual that tells of it.
constexpr WindowSection kSections[] = {
    {"Main", "starting-corvane"},
    {"AboutWindow", "starting-corvane"},
    {"BrowseRecord", "the-record-browser"},
    {"FindBar", "finding-records"},
    {"UpRecord", "the-record-form"},
    {"CatList", "categories"},
    {"EditCat", "categories"},
    {"DBHSetup", "the-database-setup"},
    {"SetupForm", "setup"},
    {"printOptions", "printing"},
    {"printPreview", "print-preview"},
    {"HelpWindow", "the-help-window"},
};

bool IsHelpKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_F1 &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

class HelpKey : public QObject {
public:
    HelpKey(QWidget *frame, std::function<QString()> manualFile)
        : QObject(frame), m_frame(frame), m_manualFile(std::move(manualFile))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) ||
            !watched->isWidgetType() || !IsHelpKey(static_cast<QKeyEvent *>(event)))
            return QObject::eventFilter(watched, event);
        // F1 is taken here for every window, before a shortcut of the
        // frame could take it for the frame's section.
        if (type == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        const auto *widget = static_cast<QWidget *>(watched);
        if (mayOpen(widget->window()))
            OpenManual(m_manualFile(), ManualSectionFor(widget), m_frame);
        return true;
    }

private:
    // Only for the window typed into when it is the one that takes keys:
    // a key typed before a new modal window activated is not its.
    static bool mayOpen(const QWidget *window)
    {
        if (QApplication::activePopupWidget() || QApplication::activeWindow() != window)
            return false;
        const QWidget *modal = QApplication::activeModalWidget();
        return !modal || modal == window || qobject_cast<const HelpWindow *>(window);
    }

    QPointer<QWidget> m_frame;
    std::function<QString()> m_manualFile;
};

} // namespace

QString ManualFile(const QString &programFolder)
{
    const QString installed = QDir::cleanPath(
        QDir(programFolder).absoluteFilePath(QStringLiteral(CORVANE_MANUAL_FROM_BIN)));
    if (QFileInfo(installed).isFile())
        return installed;
#ifdef CORVANE_BUILD_MANUAL
    // Run from the build tree, which has no install prefix around it.
    if (QFileInfo(QStringLiteral(CORVANE_BUILD_MANUAL)).isFile())
        return QStringLiteral(CORVANE_BUILD_MANUAL);
#endif
    return installed;
}

QString ManualSection(const QString &windowName)
{
    for (const WindowSection &entry : kSections) {
        if (windowName == QLatin1String(entry.windowName))
            return QLatin1String(entry.section);
    }
    return QString();
}

QString ManualSectionFor(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        const QString section = ManualSection(widget->objectName());
        if (!section.isEmpty())
            return section;
    }
    return QString();
}

void OpenManual(const QString &manualFile, const QString &section, QWidget *frame)
{
    if (HelpWindow::Open(manualFile, section, frame))
        return;
    ShowMessage(QStringLiteral("Manual"), MsgIcon::Warning,
                QStringLiteral("The manual is not installed: there is no file\n%1\n"
                               "Install Corvane again to bring it back.")
                    .arg(QDir::toNativeSeparators(manualFile)),
                MsgOk, MsgOk);
}

void InstallHelpKey(QWidget *frame, std::function<QString()> manualFile)
{
    qApp->installEventFilter(new HelpKey(frame, std::move(manualFile)));
}

} // namespace corvane
