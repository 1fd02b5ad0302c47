#include "categories/EditCatDialog.h"

#include "format/PdbFormat.h"
#include "platform/AnsiCodec.h"
#include "platform/Profile.h"
#include "platform/SettingsKeys.h"
#include "store/DocumentState.h"
#include "widgets/AnsiFieldValidator.h"
#include "widgets/DesktopFont.h"
#include "widgets/DialogUnits.h"
#include "widgets/ListFont.h"
#include "widgets/TextFit.h"
#include "widgets/WindowKeys.h"
#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace corvane {

EditCatDialog::EditCatDialog(DocumentState &doc, const ProgramSettings &settings,
                             const QString &name, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_doc(doc)
{
    setObjectName(QStringLiteral("EditCat"));
    setWindowTitle(QStringLiteral("Edit category"));
    setFont(WindowFont());
    const DialogUnits du(font());

    auto *prompt = new QLabel(QStringLiteral("Enter a new category name:"), this);
    prompt->adjustSize();
    prompt->move(du.toPixelsX(4), du.toPixelsY(3));

    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_nameEdit->setFont(ShownListFont(settings));
    SetAnsiField(m_nameEdit, kCategoryLabelWidth);
    ShowStoredText(m_nameEdit, name.left(int(kCategoryLabelWidth)));

    QPushButton *okay = AddCommandButton(this, QStringLiteral("OK"), "okButton",
                                         QStringLiteral("Save and exit (Enter)"));
    SetWindowKey(okay, QKeySequence(Qt::Key_Return));
    SetWindowKey(okay, QKeySequence(Qt::Key_Enter));

    QPushButton *cancel = AddCommandButton(this, QStringLiteral("Cancel"), "cancelButton",
                                           QStringLiteral("Exit without saving (Escape)"));
    SetWindowKey(cancel, QKeySequence(Qt::Key_Escape));

    // Where the desktop's font is wider than the design's, the window grows
    // to hold the prompt and the buttons; the field spans it.
    const int okayWidth = FittedWidth(du, okay, 33);
    const int cancelWidth = FittedWidth(du, cancel, 0);
    const int cancelX = std::max(54, 4 + okayWidth + 2);
    const int width = std::max({90, 4 + FittedWidth(du, prompt, 0) + 3, cancelX + cancelWidth + 3});
    setFixedSize(du.toPixels(QSize(width, 40)));
    du.place(m_nameEdit, 4, 14, width - 7, 10);
    du.place(okay, 4, 27, okayWidth, 10);
    du.place(cancel, cancelX, 27, cancelWidth, 10);

    connect(okay, &QPushButton::clicked, this, &EditCatDialog::okay);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_nameEdit->setFocus(Qt::OtherFocusReason);
}

QString EditCatDialog::name() const
{
    return m_nameEdit->text();
}

void EditCatDialog::showEvent(QShowEvent *event)
{
    if (!m_placed) {
        m_placed = true;
        m_opened = true;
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
    m_doc.modified = true;
    accept();
}

void EditCatDialog::done(int result)
{
    if (m_opened) {
        m_opened = false;
        SaveWindowPlacement(this, kEditCatSection, kSettingsFile);
    }
    QDialog::done(result);
}

} // namespace corvane
