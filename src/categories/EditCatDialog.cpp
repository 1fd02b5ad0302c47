// SPDX-License-Identifier: GPL-3.0-or-later
#include "categories/EditCatDialog.h"

#include "format/PdbFormat.h"
#include "platform/AnsiCodec.h"
#include "platform/Profile.h"
#include "platform/SettingsKeys.h"
#include "store/Document.h"
#include "widgets/AnsiFieldValidator.h"
#include "widgets/DesktopFont.h"
#include "widgets/DialogLayout.h"
#include "widgets/DialogUnits.h"
#include "widgets/ListFont.h"
#include "widgets/WindowKeys.h"
#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace corvane {

// Asks for one category name and leaves storing it to the caller, who reads name() after the
// dialog ends. The constructor builds the controls, showEvent restores the window's saved
// placement on the first show, and okay refuses an unusable name or marks the document changed and
// accepts. Both OK and Cancel end in done, which saves the placement again.
EditCatDialog::EditCatDialog(Document &doc, const ProgramSettings &settings, const QString &name,
                             QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_doc(doc)
{
    setObjectName(QStringLiteral("EditCat"));
    setWindowTitle(QStringLiteral("Edit category"));
    setFont(WindowFont());
    const DialogUnits du(font());

    auto *prompt = new QLabel(QStringLiteral("Enter a new category name:"), this);

    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_nameEdit->setFont(ShownListFont(settings));
    SetAnsiField(m_nameEdit, kCategoryLabelWidth);
    // A longer name is cut to the label width before it is shown, so the field starts within its
    // own limit.
    ShowStoredText(m_nameEdit, name.left(int(kCategoryLabelWidth)));
    prompt->setBuddy(m_nameEdit);

    QPushButton *okay = AddCommandButton(this, QStringLiteral("OK"), "okButton",
                                         QStringLiteral("Save and exit (Enter)"));
    SetWindowKey(okay, QKeySequence(Qt::Key_Return));
    SetWindowKey(okay, QKeySequence(Qt::Key_Enter));

    QPushButton *cancel = AddCommandButton(this, QStringLiteral("Cancel"), "cancelButton",
                                           QStringLiteral("Exit without saving (Escape)"));
    SetWindowKey(cancel, QKeySequence(Qt::Key_Escape));

    // Where the desktop's font is wider than the design's, the window grows
    // to hold the prompt and the buttons; the field spans it.
    using L = DialogLayout;
    // In dialog units, the field ends at 4 + 83 = 87 and Cancel at 54 + 33 = 87, which leaves 3
    // units to the design's right edge at 90.
    m_layout =
        DialogLayout(QSize(90, 40), {
                                        {prompt, 4, 3, 83, 0, L::OwnSize},
                                        {m_nameEdit, 4, 14, 83, 10, L::StretchWidth},
                                        {okay, 4, 27, 33, 10, L::Fixed, L::Fit::Design},
                                        {cancel, 54, 27, 33, 10, L::Fixed, L::Fit::Text, okay, 2},
                                    });
    const QSize size = m_layout.fittedSize(du);
    // The window and the controls get the same fitted size; with two different ones the layout
    // would not match its window.
    setFixedSize(du.toPixels(size));
    m_layout.place(du, size);

    connect(okay, &QPushButton::clicked, this, &EditCatDialog::okay);
    // QDialog::reject calls the virtual done, so cancelling saves the placement too.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_nameEdit->setFocus(Qt::OtherFocusReason);
}

QString EditCatDialog::name() const
{
    // The text as typed, with any trailing blanks, and also after Cancel; the caller has to look
    // at the dialog's result first.
    return m_nameEdit->text();
}

void EditCatDialog::showEvent(QShowEvent *event)
{
    if (!m_placed) {
        m_placed = true;
        m_opened = true;
        // Restored before the base class runs, since QDialog::showEvent picks a position for a
        // dialog that has none. m_placed stays set, so a later show does not move the window back.
        RestoreWindowPlacement(this, kEditCatSection, kSettingsFile);
    }
    QDialog::showEvent(event);
}

void EditCatDialog::okay()
{
    if (!ConfirmStorable(m_nameEdit, QStringLiteral("Category name")))
        return;
    std::string bytes;
    // A name of blanks only would be stored as a free slot: the entry would
    // show while its code stayed free and was handed out again.
    if (!ToAnsi(m_nameEdit->text(), &bytes) || RemoveTrailingBlanks(bytes).empty()) {
        QApplication::beep();
        m_nameEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The name is not compared with the one given, so OK counts as a change even when nothing was
    // edited.
    m_doc.markChanged();
    accept();
}

void EditCatDialog::done(int result)
{
    // A dialog that ends without having been shown has no placement worth saving. The save comes
    // before QDialog::done, which hides the window.
    if (m_opened) {
        m_opened = false;
        SaveWindowPlacement(this, kEditCatSection, kSettingsFile);
    }
    QDialog::done(result);
}

} // namespace corvane
