// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SetupForm.h"

#include "platform/FileCodePage.h"
#include "platform/PathText.h"
#include "platform/Profile.h"
#include "platform/ProgramSettings.h"
#include "platform/SettingsKeys.h"
#include "widgets/DesktopFont.h"
#include "widgets/DialogLayout.h"
#include "widgets/DialogUnits.h"
#include "widgets/FileDialogs.h"
#include "widgets/WindowKeys.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace corvane {

// Builds the controls, lets the layout size the window, then connects the buttons and fills in the
// stored path. The form holds a reference to the settings, so they must outlive it; edits stay in
// the controls until okay() runs.
SetupForm::SetupForm(ProgramSettings &settings, QWidget *parent)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("SetupForm"));
    setWindowTitle(QStringLiteral("Application setup"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    // Set before the dialog units are made, because they are measured from this font and the whole
    // layout is scaled by them.
    setFont(WindowFont());
    const DialogUnits du(font());

    auto *label = new QLabel(QStringLiteral("Location of instapp.exe:"), this);
    label->setObjectName(QStringLiteral("locationLabel"));

    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("location"));
    // The limit holds for setText() too, so a path chosen in lookUp() is cut to this length just
    // as a typed one is.
    m_path->setMaxLength(kInstallToolKey.maximum);
    m_path->setAlignment(Qt::AlignLeft);
    label->setBuddy(m_path);
#ifndef Q_OS_WIN
    // Here no instapp.exe exists: say what serves in its place.
    m_path->setToolTip(QStringLiteral(
        "On this system any program that takes the saved .pdb file as its one argument can "
        "serve as the install tool, for example a script that hands the file to the "
        "handheld's sync tool."));
#endif

    m_lookUp = new QPushButton(QStringLiteral("..."), this);
    m_lookUp->setObjectName(QStringLiteral("lookUp"));
    m_lookUp->setToolTip(QStringLiteral("Look up location"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the path could
    // then press this one and open the file dialog.
    m_lookUp->setAutoDefault(false);
    m_lookUp->setFocusPolicy(Qt::TabFocus);

    // Reached by its key or a click; Tab walks the path and its button only.
    auto *pageLabel = new QLabel(QStringLiteral("&Code page of new databases:"), this);
    pageLabel->setObjectName(QStringLiteral("codePageLabel"));
    m_codePage = new QComboBox(this);
    m_codePage->setObjectName(QStringLiteral("codePage"));
    m_codePage->setFocusPolicy(Qt::ClickFocus);
    pageLabel->setBuddy(m_codePage);
    const CodePage newPage = NewDatabaseCodePage();
    for (const CodePageInfo &info : CodePages()) {
        // The page travels as the item's data, so okay() reads it back without depending on the
        // label or the order of the list.
        m_codePage->addItem(QLatin1String(info.label), int(info.page));
        // The item just added is the last one, hence count() - 1. When no entry matches, the combo
        // box stays on its first item.
        if (info.page == newPage)
            m_codePage->setCurrentIndex(m_codePage->count() - 1);
    }

    m_okay = AddCommandButton(this, QStringLiteral("Okay"), "okay",
                              QStringLiteral("Save and exit (Enter)"));
    // Qt tells the main Return key from the keypad's Enter, so each needs a key of its own.
    SetWindowKey(m_okay, QKeySequence(Qt::CTRL | Qt::Key_Return));
    SetWindowKey(m_okay, QKeySequence(Qt::CTRL | Qt::Key_Enter));

    m_cancel = AddCommandButton(this, QStringLiteral("Cancel"), "cancel",
                                QStringLiteral("Exit without saving (Escape)"));
    SetWindowKey(m_cancel, QKeySequence(Qt::Key_Escape));
    // A desktop font wider than the design's widens the window to hold the
    // label and the buttons.
    using L = DialogLayout;
    // Positions and sizes are in dialog units on a 180 by 60 design. The path ends at 3 + 160 =
    // 163, three units before its button at 166; that button and Cancel both end at 176, which
    // leaves a right margin of four.
    m_layout = DialogLayout(
        QSize(180, 60), {
                            {label, 2, 2, 176, 0, L::OwnSize},
                            {m_path, 3, 13, 160, 10, L::StretchWidth},
                            {m_lookUp, 166, 13, 10, 10, L::StickRight, L::Fit::Design, m_path, 3},
                            {pageLabel, 2, 26, 176, 0, L::OwnSize},
                            {m_codePage, 3, 36, 173, 10, L::StretchWidth},
                            {m_okay, 3, 48, 27, 10, L::Fixed, L::Fit::Design},
                            {m_cancel, 149, 48, 27, 10, L::StickRight, L::Fit::Design, m_okay, 4},
                        });
    // The same fitted size goes to the window and to place(), so the controls are laid out for
    // exactly the width the window gets.
    const QSize size = m_layout.fittedSize(du);
    setFixedSize(du.toPixels(size));
    m_layout.place(du, size);

    setTabOrder(m_path, m_lookUp);

    connect(m_lookUp, &QPushButton::clicked, this, &SetupForm::lookUp);
    connect(m_okay, &QPushButton::clicked, this, &SetupForm::okay);
    connect(m_cancel, &QPushButton::clicked, this, &SetupForm::reject);

    m_path->setText(PathFromBytes(m_settings.installToolPath));
    m_path->setFocus();
}

// Puts the chosen program into the path field only; the settings wait for okay(). When the file
// dialog is cancelled, the field goes back to the path in the settings, and anything typed since
// is dropped.
void SetupForm::lookUp()
{
    // The working store lives in the current folder; the dialog must not
    // move the program away from it.
    const QString workingDirectory = QDir::currentPath();
    FileDialogRequest request;
    request.kind = FileDialogRequest::Open;
    request.title = QStringLiteral("Locate instapp.exe");
    request.filterName = QStringLiteral("exe files");
    request.filterPattern = QStringLiteral("*.exe");
    // On Linux the install tool is any program that takes the file.
    request.allFilesToo = true;
    request.presetPath = m_path->text();
    QString chosen;
    // The name is made absolute before the working folder is restored, since a relative one is
    // resolved against the folder current at that moment.
    if (AskFileName(request, &chosen))
        m_path->setText(QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath()));
    else
        m_path->setText(PathFromBytes(m_settings.installToolPath));
    QDir::setCurrent(workingDirectory);
    m_path->setFocus();
}

void SetupForm::okay()
{
    // The path in use must be the one that comes back at the next start.
    const QString path = StoredProfileValue(m_path->text());
    // The running program and the settings file get the same converted text, not the raw contents
    // of the field.
    m_settings.installToolPath = PathToBytes(path);
    WriteSetting(kInstallToolKey, path);
    // The code page is written to the settings file by name, and m_settings is not changed for it.
    // The cast undoes the int conversion made when the list was filled.
    WriteSetting(kNewDatabaseCodePageKey,
                 CodePageName(CodePage(m_codePage->currentData().toInt())));
    accept();
}

} // namespace corvane
