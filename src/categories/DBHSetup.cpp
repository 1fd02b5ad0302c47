#include "categories/DBHSetup.h"

#include "pdb/PdbFormat.h"
#include "platform/AnsiCodec.h"
#include "platform/AnsiFieldValidator.h"
#include "platform/DialogUnits.h"
#include "platform/ListFont.h"
#include "platform/WindowKeys.h"
#include "store/DocumentState.h"

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>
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
    auto *button = new QPushButton(QString::fromLatin1(text), &dialog);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setToolTip(QString::fromLatin1(toolTip));
    MakeCommandButton(button);
    du.place(button, x, 40, 31, 10);
    return button;
}

} // namespace

bool DBHSetup(DocumentState &doc, QWidget *parent)
{
    const std::array<std::string, 3> values{
        RemoveTrailingBlanks(DatabaseName(doc.dbHeader)),
        RemoveTrailingBlanks(doc.appInfoBlock.fieldLabel1()),
        RemoveTrailingBlanks(doc.appInfoBlock.fieldLabel2()),
    };
    bool result = false;

    QDialog dialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    dialog.setObjectName(QStringLiteral("DBHSetup"));
    dialog.setWindowTitle(QStringLiteral("Database setup"));
    dialog.setWindowIcon(QIcon(QStringLiteral(":/icons/opened.png")));
    dialog.setFont(QFont(QStringLiteral("MS Sans Serif"), 10));
    const DialogUnits du(dialog.font());
    dialog.setFixedSize(du.toPixels(QSize(151, 52)));

    const QFont listFont = ListFont(doc.listFontFace, doc.listFontSize, doc.listFontStyle);
    std::array<QLineEdit *, 3> edits{};
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        const FieldLayout &field = kFields[i];
        auto *label = new QLabel(QString::fromLatin1(field.label), &dialog);
        du.place(label, field.labelX, field.y, 26, 10);

        auto *edit = new QLineEdit(&dialog);
        edit->setObjectName(QString::fromLatin1(field.objectName));
        edit->setFont(listFont);
        edit->setValidator(new AnsiFieldValidator(field.width, edit));
        edit->setText(FromAnsi(values[i]));
        du.place(edit, 28, field.y, 120, 10);
        // The line edit has already put its text back; the rest of a
        // rejected input is the beep and the focus.
        QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit] {
            QApplication::beep();
            edit->update();
            edit->setFocus(Qt::OtherFocusReason);
        });
        edits[i] = edit;
    }
    QWidget::setTabOrder(edits[0], edits[1]);
    QWidget::setTabOrder(edits[1], edits[2]);

    QPushButton *okay = AddButton(dialog, du, "Okay", "okayButton", "Save and exit (Enter)", 28);
    QPushButton *cancel =
        AddButton(dialog, du, "Cancel", "cancelButton", "Exit without saving (Escape)", 117);
    SetWindowKey(okay, QKeySequence(Qt::Key_Return));
    SetWindowKey(okay, QKeySequence(Qt::Key_Enter)); // the keypad's Enter
    SetWindowKey(cancel, QKeySequence(Qt::Key_Escape));

    QObject::connect(okay, &QPushButton::clicked, &dialog, [&] {
        std::array<std::string, 3> bytes;
        for (std::size_t i = 0; i < edits.size(); ++i) {
            if (!ToAnsi(edits[i]->text(), &bytes[i]) || bytes[i].size() > kFields[i].width) {
                QApplication::beep();
                edits[i]->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
        SetDatabaseName(doc.dbHeader, bytes[0]);
        doc.appInfoBlock.setFieldLabel1(bytes[1]);
        doc.appInfoBlock.setFieldLabel2(bytes[2]);
        doc.modified = true;
        result = true;
        dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

    edits[0]->setFocus(Qt::OtherFocusReason);
    dialog.exec();
    return result;
}

} // namespace corvane
