#include "categories/DBHSetupDialog.h"

#include "pdb/PdbFormat.h"
#include "platform/AnsiCodec.h"
#include "resources/Resources.h"
#include "store/DocumentState.h"
#include "widgets/AnsiFieldValidator.h"
#include "widgets/DesktopFont.h"
#include "widgets/DialogUnits.h"
#include "widgets/ListFont.h"
#include "widgets/WindowKeys.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>

namespace corvane {

namespace {

struct FieldLayout {
    const char *label;
    int labelX;
    int y;
    const char *objectName;
    std::size_t width;
};

constexpr std::array<FieldLayout, 3> kFields{{
    {"Name:", 3, 2, "nameEdit", kNameWidth},
    {"Field 1:", 4, 15, "field1Edit", kFieldLabelWidth},
    {"Field 2:", 4, 28, "field2Edit", kFieldLabelWidth},
}};

QPushButton *AddButton(QDialog &dialog, const DialogUnits &du, const char *text,
                       const char *objectName, const char *toolTip, int x)
{
    QPushButton *button = AddCommandButton(&dialog, QString::fromLatin1(text), objectName,
                                           QString::fromLatin1(toolTip));
    du.place(button, x, 40, 31, 10);
    return button;
}

} // namespace

DBHSetupDialog::DBHSetupDialog(DocumentState &doc, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_doc(doc)
{
    InitResources();
    const std::array<std::string, 3> values{
        RemoveTrailingBlanks(DatabaseName(doc.dbHeader)),
        RemoveTrailingBlanks(doc.appInfoBlock.fieldLabel1()),
        RemoveTrailingBlanks(doc.appInfoBlock.fieldLabel2()),
    };

    setObjectName(QStringLiteral("DBHSetup"));
    setWindowTitle(QStringLiteral("Database setup"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/opened.png")));
    setFont(WindowFont());
    const DialogUnits du(font());
    setFixedSize(du.toPixels(QSize(151, 52)));

    const QFont listFont = ShownListFont(doc.listFontFace, doc.listFontSize, doc.listFontStyle);
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        const FieldLayout &field = kFields[i];
        auto *label = new QLabel(QString::fromLatin1(field.label), this);
        du.place(label, field.labelX, field.y, 26, 10);

        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(field.objectName));
        edit->setFont(listFont);
        SetAnsiField(edit, field.width);
        ShowStoredText(edit, FromAnsi(values[i]));
        du.place(edit, 28, field.y, 120, 10);
        m_edits[i] = edit;
    }
    QWidget::setTabOrder(m_edits[0], m_edits[1]);
    QWidget::setTabOrder(m_edits[1], m_edits[2]);

    QPushButton *okay = AddButton(*this, du, "Okay", "okayButton", "Save and exit (Enter)", 28);
    QPushButton *cancel =
        AddButton(*this, du, "Cancel", "cancelButton", "Exit without saving (Escape)", 117);
    SetWindowKey(okay, QKeySequence(Qt::Key_Return));
    SetWindowKey(okay, QKeySequence(Qt::Key_Enter)); // the keypad's Enter
    SetWindowKey(cancel, QKeySequence(Qt::Key_Escape));
    connect(okay, &QPushButton::clicked, this, &DBHSetupDialog::okay);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_edits[0]->setFocus(Qt::OtherFocusReason);
}

void DBHSetupDialog::okay()
{
    std::array<std::string, 3> bytes;
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        QString name = QString::fromLatin1(kFields[i].label);
        name.chop(1); // the colon
        if (!ConfirmStorable(m_edits[i], name))
            return;
        if (!ToAnsi(m_edits[i]->text(), &bytes[i]) || bytes[i].size() > kFields[i].width) {
            QApplication::beep();
            m_edits[i]->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    SetDatabaseName(m_doc.dbHeader, bytes[0]);
    m_doc.appInfoBlock.setFieldLabel1(bytes[1]);
    m_doc.appInfoBlock.setFieldLabel2(bytes[2]);
    m_doc.modified = true;
    m_confirmed = true;
    accept();
}

} // namespace corvane
