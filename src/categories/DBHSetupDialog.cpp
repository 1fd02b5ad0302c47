// SPDX-License-Identifier: GPL-3.0-or-later
#include "categories/DBHSetupDialog.h"

#include "format/PdbFormat.h"
#include "platform/AnsiCodec.h"
#include "platform/FileCodePage.h"
#include "platform/TextCodec.h"
#include "resources/Resources.h"
#include "store/Document.h"
#include "widgets/AnsiFieldValidator.h"
#include "widgets/DesktopFont.h"
#include "widgets/DialogLayout.h"
#include "widgets/DialogUnits.h"
#include "widgets/ListFont.h"
#include "widgets/WindowKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>

namespace corvane {

namespace {

// Lets the user edit a database's name and two field labels and choose the code page they are read
// in. The constructor copies the stored bytes, without trailing blanks, into m_stored and fills
// the fields from them. showCodePage redraws the fields and switches the program's database code
// page at once, before anything is saved; okay checks all three texts before it hands them to the
// document, and reject puts back the page noted at the start. kFields, m_stored and m_edits share
// one index, with the name at 0.
struct FieldLayout {
    const char *label;
    const char *objectName;
    std::size_t width;
};

// Each label must end in its colon: okay drops the last character to name the field to the user,
// so "Field 1:" becomes "Field 1".
constexpr std::array<FieldLayout, 3> kFields{{
    {"Name:", "nameEdit", kNameWidth},
    {"Field 1:", "field1Edit", kFieldLabelWidth},
    {"Field 2:", "field2Edit", kFieldLabelWidth},
}};

} // namespace

// The page is noted here, before the box can change it, because reject returns to it and okay
// compares with it. The document is held by reference and must outlive the dialog.
DBHSetupDialog::DBHSetupDialog(Document &doc, const ProgramSettings &settings, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_doc(doc), m_stored{RemoveTrailingBlanks(DatabaseName(doc.header())),
                           RemoveTrailingBlanks(doc.appInfo().fieldLabel1()),
                           RemoveTrailingBlanks(doc.appInfo().fieldLabel2())},
      m_pageBefore(DatabaseCodePage())
{
    InitResources();
    const std::array<std::string, 3> &values = m_stored;

    setObjectName(QStringLiteral("DBHSetup"));
    setWindowTitle(QStringLiteral("Database setup"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/opened.png")));
    setFont(WindowFont());
    const DialogUnits du(font());

    const QFont listFont = ShownListFont(settings);
    std::array<QLabel *, 3> labels{};
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        const FieldLayout &field = kFields[i];
        labels[i] = new QLabel(QString::fromLatin1(field.label), this);

        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(field.objectName));
        edit->setFont(listFont);
        SetAnsiField(edit, field.width);
        ShowStoredText(edit, FromAnsi(values[i]));
        m_edits[i] = edit;
    }
    QWidget::setTabOrder(m_edits[0], m_edits[1]);
    QWidget::setTabOrder(m_edits[1], m_edits[2]);

    // Reached by its key or a click; Tab walks the texts only.
    auto *pageLabel = new QLabel(QStringLiteral("Code &page:"), this);
    m_codePage = new QComboBox(this);
    m_codePage->setObjectName(QStringLiteral("codePageBox"));
    // Not NoFocus, since a label's shortcut key moves the focus only to a buddy that can take it.
    m_codePage->setFocusPolicy(Qt::ClickFocus);
    pageLabel->setBuddy(m_codePage);
    for (const CodePageInfo &info : CodePages()) {
        m_codePage->addItem(QLatin1String(info.label), int(info.page));
        if (info.page == m_pageBefore)
            m_codePage->setCurrentIndex(m_codePage->count() - 1);
    }
    // Connected only once the box is filled: the first item added to an empty box becomes current
    // by itself, and showCodePage would then switch the database to the first page of the list.
    connect(m_codePage, &QComboBox::currentIndexChanged, this, &DBHSetupDialog::showCodePage);

    QPushButton *okay = AddCommandButton(this, QStringLiteral("Okay"), "okayButton",
                                         QStringLiteral("Save and exit (Enter)"));
    QPushButton *cancel = AddCommandButton(this, QStringLiteral("Cancel"), "cancelButton",
                                           QStringLiteral("Exit without saving (Escape)"));

    // The fields and the window move right as far as the desktop's font
    // makes a label wider than the design's; a wider button widens the
    // window too.
    using L = DialogLayout;
    // Positions and sizes are in dialog units. The fields end at 28 + 120 = 148 and Cancel at 117
    // + 31 = 148, so both leave 3 units to the design's right edge at 151.
    m_layout = DialogLayout(
        QSize(151, 65),
        {
            {labels[0], 3, 2, 26, 10, L::Fixed, L::Fit::Design},
            {labels[1], 4, 15, 26, 10, L::Fixed, L::Fit::Design},
            {labels[2], 4, 28, 26, 10, L::Fixed, L::Fit::Design},
            {pageLabel, 4, 41, 26, 10, L::Fixed, L::Fit::Design},
            {m_edits[0], 28, 2, 120, 10, L::StretchWidth, L::Fit::None, labels[0], 1, 1},
            {m_edits[1], 28, 15, 120, 10, L::StretchWidth, L::Fit::None, labels[1], 1, 1},
            {m_edits[2], 28, 28, 120, 10, L::StretchWidth, L::Fit::None, labels[2], 1, 1},
            {m_codePage, 28, 41, 120, 10, L::StretchWidth, L::Fit::None, pageLabel, 1, 1},
            {okay, 28, 53, 31, 10, L::Fixed, L::Fit::Design, nullptr, 0, 1},
            {cancel, 117, 53, 31, 10, L::StickRight, L::Fit::Design, okay, 4},
        });
    const QSize size = m_layout.fittedSize(du);
    setFixedSize(du.toPixels(size));
    m_layout.place(du, size);

    SetWindowKey(okay, QKeySequence(Qt::Key_Return));
    SetWindowKey(okay, QKeySequence(Qt::Key_Enter)); // the keypad's Enter
    SetWindowKey(cancel, QKeySequence(Qt::Key_Escape));
    connect(okay, &QPushButton::clicked, this, &DBHSetupDialog::okay);
    // reject is virtual, so this reaches the override and restores the page, as closing the window
    // does.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_edits[0]->setFocus(Qt::OtherFocusReason);
}

void DBHSetupDialog::showCodePage(int index)
{
    const auto page = CodePage(m_codePage->itemData(index).toInt());
    const TextCodec &before = TextCodec::Of(DatabaseCodePage());
    const TextCodec &after = TextCodec::Of(page);
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        std::string typed;
        // Typed text is carried over as bytes, not as characters: an "é" typed under Windows-1252
        // is byte E9 and would show as "й" under Windows-1251. Text the old page cannot encode has
        // no bytes to carry, so the field falls back to the stored text.
        const bool held = before.encode(m_edits[i]->text(), &typed);
        ShowStoredText(m_edits[i], after.decode(m_stored[i]));
        if (held && typed != m_stored[i])
            m_edits[i]->setText(after.decode(typed));
    }
    // The fields' checks follow it from here; Cancel goes back.
    SetDatabaseCodePage(page);
}

void DBHSetupDialog::reject()
{
    SetDatabaseCodePage(m_pageBefore);
    QDialog::reject();
}

void DBHSetupDialog::okay()
{
    std::array<std::string, 3> bytes;
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        QString name = QString::fromLatin1(kFields[i].label);
        name.chop(1); // the colon
        if (!ConfirmStorable(m_edits[i], name))
            return;
        // The limit counts encoded bytes, not characters. Returning here leaves the document
        // untouched, even when earlier fields passed.
        if (!ToAnsi(m_edits[i]->text(), &bytes[i]) || bytes[i].size() > kFields[i].width) {
            QApplication::beep();
            m_edits[i]->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    const CodePage page = DatabaseCodePage();
    // Okay with the page unchanged marks the document even if the texts are the same; only a new
    // page over identical bytes goes unmarked.
    m_doc.setNameAndLabels(bytes[0], bytes[1], bytes[2]);
    // The code page is this program's view of the bytes, not a change to them.
    if (page == m_pageBefore || bytes != m_stored)
        m_doc.markLastingChange();
    if (page != m_pageBefore)
        RememberCodePage(QFile::decodeName(QByteArray::fromStdString(m_doc.pdbFileName())), page);
    m_confirmed = true;
    accept();
}

} // namespace corvane
