#include "categories/DBHSetupDialog.h"

#include "format/PdbFormat.h"
#include "platform/AnsiCodec.h"
#include "resources/Resources.h"
#include "store/DocumentState.h"
#include "widgets/AnsiFieldValidator.h"
#include "widgets/DesktopFont.h"
#include "widgets/DialogUnits.h"
#include "widgets/ListFont.h"
#include "widgets/TextFit.h"
#include "widgets/WindowKeys.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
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
constexpr int kFieldX = 28;
constexpr int kFieldWidth = 120;
constexpr int kButtonWidth = 31;

} // namespace

DBHSetupDialog::DBHSetupDialog(DocumentState &doc, const ProgramSettings &settings, QWidget *parent)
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

    QPushButton *okay = AddCommandButton(this, QStringLiteral("Okay"), "okayButton",
                                         QStringLiteral("Save and exit (Enter)"));
    QPushButton *cancel = AddCommandButton(this, QStringLiteral("Cancel"), "cancelButton",
                                           QStringLiteral("Exit without saving (Escape)"));

    // The fields and the window move right as far as the desktop's font
    // makes a label wider than the design's; a wider button widens the
    // window too.
    int fieldX = kFieldX;
    for (std::size_t i = 0; i < kFields.size(); ++i)
        fieldX = std::max(fieldX, kFields[i].labelX + FittedWidth(du, labels[i], 0) + 1);
    const int okayWidth = FittedWidth(du, okay, kButtonWidth);
    const int cancelWidth = FittedWidth(du, cancel, kButtonWidth);
    const int width = std::max(fieldX + kFieldWidth + 3, fieldX + okayWidth + 4 + cancelWidth + 3);
    setFixedSize(du.toPixels(QSize(width, 52)));
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        du.place(labels[i], kFields[i].labelX, kFields[i].y, FittedWidth(du, labels[i], 26), 10);
        du.place(m_edits[i], fieldX, kFields[i].y, width - fieldX - 3, 10);
    }
    du.place(okay, fieldX, 40, okayWidth, 10);
    du.place(cancel, width - 3 - cancelWidth, 40, cancelWidth, 10);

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
