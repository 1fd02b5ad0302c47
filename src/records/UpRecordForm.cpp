// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/UpRecordForm.h"

#include "format/PdbFormat.h"
#include "messages/Warnings.h"
#include "platform/AnsiCodec.h"
#include "platform/Profile.h"
#include "platform/ProgramSettings.h"
#include "platform/SettingsKeys.h"
#include "platform/StorableText.h"
#include "records/NotesEdit.h"
#include "rows/NoteText.h"
#include "store/Document.h"
#include "widgets/AnsiFieldValidator.h"
#include "widgets/BusyCursor.h"
#include "widgets/DesktopFont.h"
#include "widgets/DialogLayout.h"
#include "widgets/DialogUnits.h"
#include "widgets/ListFont.h"
#include "widgets/WindowKeys.h"
#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

namespace corvane {

namespace {

QString TitleOf(int request)
{
    switch (request) {
    case kRequestInsert:
        return QStringLiteral("Record will be Added");
    case kRequestChange:
        return QStringLiteral("Record will be Changed");
    case kRequestDelete:
        return QStringLiteral("Record will be Deleted");
    default:
        return QStringLiteral("Update Records...");
    }
}

QLabel *AddLabel(QWidget *parent, const QString &text, const char *objectName)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(objectName));
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

// A field as the form names it: by its label, which may be empty.
QString FieldName(const QLabel *label, const char *fallback)
{
    // Undoes the doubling of LabelText(), so "R&&D" reads "R&D" again in messages. A label of
    // blanks counts as empty and gives the fallback.
    const QString text = QString(label->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
    return text.trimmed().isEmpty() ? QString::fromLatin1(fallback) : text;
}

// A label names its box, so an '&' of the database's text must not become
// a key.
QString LabelText(const std::string &label)
{
    // Qt shows "&&" as one '&', so "R&D" is set as "R&&D" and looks unchanged.
    return FromAnsi(label).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// The order matters: the buffer is prepared first, then the boxes are made and filled, and the
// layout comes last because it measures the prompts' texts and fonts.
UpRecordForm::UpRecordForm(Document &doc, const ProgramSettings &settings, int request,
                           std::uint8_t newCategory, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_doc(doc),
      m_request(request)
{
    Work &work = doc.work();
    m_saved = work.buffer();
    // The new category goes into the buffer itself, so that showRecord() selects it like that of a
    // stored record; the copy is taken again to include it.
    if (m_request == kRequestInsert) {
        work.buffer().catNr = newCategory;
        m_saved = work.buffer();
    }

    setObjectName(QStringLiteral("UpRecord"));
    setWindowTitle(QStringLiteral("Update Records..."));
    // A window without an icon of its own is given its parent's or the
    // program's; a clear one shows none.
    QPixmap noIcon(16, 16);
    noIcon.fill(Qt::transparent);
    setWindowIcon(QIcon(noIcon));
    setFont(WindowFont());
    setSizeGripEnabled(true);

    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("categoryBox"));
    m_field1 = new QLineEdit(this);
    m_field1->setObjectName(QStringLiteral("field1Edit"));
    SetAnsiField(m_field1, kField1Capacity);
    m_field2 = new QLineEdit(this);
    m_field2->setObjectName(QStringLiteral("field2Edit"));
    SetAnsiField(m_field2, kField2Capacity);
    m_notes = new NotesEdit(kNotesCapacity, this);
    m_notes->setObjectName(QStringLiteral("notesEdit"));

    m_categoryLabel = AddLabel(this, QStringLiteral("Category:"), "categoryLabel");
    m_field1Label = AddLabel(this, QStringLiteral("Field 1:"), "field1Label");
    m_field2Label = AddLabel(this, QStringLiteral("Field 2:"), "field2Label");
    m_notesLabel = AddLabel(this, QStringLiteral("Notes:"), "notesLabel");

    m_okay = AddCommandButton(this, QStringLiteral("Okay"), "okayButton",
                              QStringLiteral("Save and exit (Ctrl-Enter)"));
    m_cancel = AddCommandButton(this, QStringLiteral("Cancel"), "cancelButton",
                                QStringLiteral("Exit without saving (Escape)"));
    SetWindowKey(m_okay, QKeySequence(Qt::CTRL | Qt::Key_Return));
    SetWindowKey(m_okay, QKeySequence(Qt::CTRL | Qt::Key_Enter));
    SetWindowKey(m_cancel, QKeySequence(Qt::Key_Escape));
    connect(m_okay, &QPushButton::clicked, this, &UpRecordForm::okay);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(m_category, m_field1);
    setTabOrder(m_field1, m_field2);
    setTabOrder(m_field2, m_notes);

    const QFont listFont = ShownListFont(settings);
    for (QWidget *box : {static_cast<QWidget *>(m_category), static_cast<QWidget *>(m_field1),
                         static_cast<QWidget *>(m_field2), static_cast<QWidget *>(m_notes)})
        box->setFont(listFont);
    for (QLabel *label : {m_categoryLabel, m_field1Label, m_field2Label, m_notesLabel}) {
        // The prompts take the list font but keep their own point size, so a large list font does
        // not enlarge them.
        QFont labelFont = listFont;
        labelFont.setPointSize(label->font().pointSize());
        label->setFont(labelFont);
    }

    if (m_request == kRequestDelete) {
        for (QWidget *box : {static_cast<QWidget *>(m_category), static_cast<QWidget *>(m_field1),
                             static_cast<QWidget *>(m_field2), static_cast<QWidget *>(m_notes)})
            box->setEnabled(false);
    }

    m_field1Label->setText(LabelText(doc.appInfo().fieldLabel1()));
    m_field2Label->setText(LabelText(doc.appInfo().fieldLabel2()));
    m_field1->setAccessibleName(FieldName(m_field1Label, "Field 1"));
    m_field2->setAccessibleName(FieldName(m_field2Label, "Field 2"));
    buildCategoryChoices();
    showRecord();
    setWindowTitle(TitleOf(m_request));

    // The prompts' column is as wide as its widest prompt in the desktop's
    // font; the boxes and Okay start after it, and the window grows by it
    // and by wider buttons.
    using L = DialogLayout;
    // Positions and sizes are in dialog units on a design of 184 by 155, and the number after a
    // neighbour is the gap to it. A prompt ends at 3 + 37 = 40 and its box starts 2 further, at
    // 42; Okay ends at 42 + 30 = 72 and Cancel starts 79 further, at 151.
    m_layout = DialogLayout(
        QSize(184, 155),
        {
            {m_categoryLabel, 3, 2, 37, 10, L::Fixed, L::Fit::Column, nullptr, 0, 1},
            {m_field1Label, 3, 15, 37, 10, L::Fixed, L::Fit::Column, nullptr, 0, 1},
            {m_field2Label, 3, 28, 37, 10, L::Fixed, L::Fit::Column, nullptr, 0, 1},
            {m_notesLabel, 3, 41, 37, 10, L::Fixed, L::Fit::Column, nullptr, 0, 1},
            {m_category, 42, 2, 139, 10, L::StretchWidth, L::Fit::None, m_categoryLabel, 2, 2},
            {m_field1, 42, 15, 139, 10, L::StretchWidth, L::Fit::None, m_field1Label, 2, 2},
            {m_field2, 42, 28, 139, 10, L::StretchWidth, L::Fit::None, m_field2Label, 2, 2},
            {m_notes, 42, 41, 139, 100, L::StretchWidth | L::StretchHeight, L::Fit::None,
             m_notesLabel, 2, 2},
            {m_okay, 42, 144, 30, 10, L::StickBottom, L::Fit::Design, nullptr, 0, 2},
            {m_cancel, 151, 144, 30, 10, L::StickRight | L::StickBottom, L::Fit::Design, m_okay,
             79},
        });
    resize(DialogUnits(font()).toPixels(m_layout.fittedSize(DialogUnits(font()))));
    // Qt puts off the resize event of a hidden window until it is shown, so the boxes are placed
    // here directly.
    layOut();
    m_category->setFocus(Qt::OtherFocusReason);
}

void UpRecordForm::buildCategoryChoices()
{
    m_choices = SortedCategories(m_doc.appInfo());
    // Added after the sort, so Unfiled stays last. The combo box is filled in the same order,
    // which lets showRecord() use an index into m_choices as the box's index.
    m_choices.push_back({"Unfiled", kCategoryUnfiled});
    m_category->clear();
    for (const NamedCategory &choice : m_choices)
        m_category->addItem(FromAnsi(choice.name), int(choice.code));
    m_category->setMaxVisibleItems(int(m_choices.size()));
}

void UpRecordForm::showRecord()
{
    const WorkRecord &record = m_doc.work().buffer();
    // Stays -1 when no choice has the record's code. The box then shows no selection, and okay()
    // leaves catNr as it is unless the user picks one.
    int selected = -1;
    for (std::size_t i = 0; i < m_choices.size() && selected < 0; ++i) {
        if (m_choices[i].code == record.catNr)
            selected = int(i);
    }
    m_category->setCurrentIndex(selected);
    ShowStoredText(m_field1, FromAnsi(record.field1));
    ShowStoredText(m_field2, FromAnsi(record.field2));
    // The box holds the whole display form, so no character of a long note
    // is lost; its limit is the stored form's.
    m_notes->setText(DisplayToEditor(NotesToDisplay(record.notes)));
}

// Works in three stages: check the boxes, convert their texts into locals, then copy them into the
// store's buffer. A failure in the first two returns before the buffer is written here, with the
// form still open.
void UpRecordForm::okay()
{
    // The boxes refuse what an input adds and the store cannot hold; what
    // came in some other way is named here.
    if (!ConfirmStorable(m_field1, FieldName(m_field1Label, "Field 1")) ||
        !ConfirmStorable(m_field2, FieldName(m_field2Label, "Field 2")) ||
        !ConfirmStorable(m_notes, TextKind::Note, m_notes->text(), m_notes->storedText(),
                         QStringLiteral("Notes")))
        return;
    WorkRecord &record = m_doc.work().buffer();
    std::string field1;
    std::string field2;
    std::string display;
    // What the store gave and the checks above let pass is Windows-1252.
    if (!ToAnsi(m_field1->text(), &field1) || !ToAnsi(m_field2->text(), &field2) ||
        !EditorToDisplay(m_notes->text(), &display)) {
        QApplication::beep();
        return;
    }
    record.field1 = field1.substr(0, kField1Capacity);
    record.field2 = field2.substr(0, kField2Capacity);
    // The capacity is that of the stored form, so the cut comes after the conversion; substr()
    // leaves a shorter text whole.
    record.notes = NotesToStore(display).substr(0, kNotesCapacity);
    if (m_category->currentIndex() >= 0)
        record.catNr = std::uint8_t(m_category->currentData().toInt());
    // Set before any write, so a warning shown during the write finds the document already marked.
    // It is set even when changeRecord() then finds nothing to write.
    m_doc.markChanged();

    switch (m_request) {
    case kRequestInsert:
        insertRecord();
        break;
    case kRequestChange:
        changeRecord();
        break;
    case kRequestDelete:
        deleteRecord();
        break;
    default:
        reject();
        break;
    }
}

void UpRecordForm::insertRecord()
{
    const RecordWrite result = m_doc.addRecord();
    if (result == RecordWrite::Done) {
        complete();
        return;
    }
    // An insert has no retry question, unlike a change or delete: after the warning the form stays
    // open with what was typed, and Okay can be pressed again.
    ShowRecordWriteWarning(m_doc, WarnInsertFailed, result);
    stayOpen();
}

void UpRecordForm::changeRecord()
{
    // An unaltered record completes without a write.
    writeWithRetry(
        [this] {
            // okay() has already copied the boxes into the buffer, so this compares the edited
            // record with the one the form opened on.
            return m_doc.work().buffer() == m_saved ? RecordWrite::Done : m_doc.changeRecord();
        },
        WarnUpdateFailed, WarnRetryUpdate);
}

void UpRecordForm::deleteRecord()
{
    writeWithRetry([this] { return m_doc.deleteRecord(); }, WarnDeleteFailed, WarnRetryDelete);
}

// Ends in one of three ways: complete() after a success, reject() when the user answers No, or
// stayOpen() to let the user go on. It loops just for a Yes to the retry question.
void UpRecordForm::writeWithRetry(const std::function<RecordWrite()> &write, int failWarning,
                                  int retryWarning)
{
    for (;;) {
        RecordWrite result = RecordWrite::Done;
        {
            BusyCursor busy;
            result = write();
            ShowRecordWriteWarning(m_doc, failWarning, result);
        }
        if (result == RecordWrite::Done) {
            complete();
            return;
        }
        // No retry is offered here, since writing or deleting again would act on a version the
        // user has not yet seen.
        if (result == RecordWrite::ChangedElsewhere) {
            // The buffer now holds the stored record; the user starts over.
            showRecord();
            stayOpen();
            return;
        }
        const MsgButton answer = ShowWarning(m_doc, retryWarning, m_doc.workFileName());
        if (answer == MsgYes)
            continue;
        if (answer == MsgNo)
            reject();
        else
            stayOpen();
        return;
    }
}

// The record as stored goes back to the browser; after a delete there is none.
void UpRecordForm::complete()
{
    // Filled in before accept(), which ends exec(); UpRecord() then reads the outcome. The
    // position is taken after the write, so an insert reports the place it was given.
    m_outcome.response = kResponseCompleted;
    if (m_request != kRequestDelete) {
        m_outcome.position = m_doc.work().position();
        m_outcome.record = m_doc.work().buffer();
    }
    accept();
}

void UpRecordForm::stayOpen()
{
    update();
    m_category->setFocus(Qt::OtherFocusReason);
}

void UpRecordForm::showEvent(QShowEvent *event)
{
    // The saved placement is restored on the first show alone; a later show leaves the window
    // where it is. m_opened tells done() that there is a placement to save.
    if (!m_placed) {
        m_placed = true;
        m_opened = true;
        RestoreWindowPlacement(this, kUpRecordSection, kSettingsFile);
    }
    QDialog::showEvent(event);
}

void UpRecordForm::done(int result)
{
    // Both accept() and reject() come through here. An end other than Accepted gives back the
    // default outcome, which reads as cancelled.
    if (result != Accepted)
        m_outcome = RecordOutcome{};
    // Saved while the window is still up, as QDialog::done() hides it. The flag limits this to one
    // save for a shown form and none for a form never shown.
    if (m_opened) {
        m_opened = false;
        SaveWindowPlacement(this, kUpRecordSection, kSettingsFile);
    }
    QDialog::done(result);
}

void UpRecordForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layOut();
}

void UpRecordForm::layOut()
{
    // Dialog units depend on the font, so they are made from the current one at each call; the
    // window's size is turned back from pixels because m_layout works in dialog units.
    const DialogUnits du(font());
    m_layout.place(du, QSize(du.fromPixelsX(width()), du.fromPixelsY(height())));
}

} // namespace corvane
