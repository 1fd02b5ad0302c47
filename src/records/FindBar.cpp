// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/FindBar.h"

#include "format/PdbFormat.h"
#include "widgets/AnsiFieldValidator.h"
#include "widgets/WindowKeys.h"

#include "records/BrowseRecordWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace corvane {

namespace {

const QString kNoMatch = QStringLiteral("No match");
const QString kOtherCategories = QStringLiteral("No match here, but in other categories");
const QString kWrappedEnd = QStringLiteral("Search wrapped past the end");
const QString kWrappedStart = QStringLiteral("Search wrapped past the beginning");
const QString kStoreFailed = QStringLiteral("The records could not be read");

} // namespace

FindBar::FindBar(BrowseRecordWindow *browser) : QDialog(browser, Qt::Tool), m_browser(browser)
{
    setObjectName(QStringLiteral("FindBar"));
    setWindowTitle(QStringLiteral("Find"));
    auto *layout = new QHBoxLayout(this);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("findEdit"));
    m_text->setPlaceholderText(QStringLiteral("Find in both fields and the notes"));
    m_text->setClearButtonEnabled(true);
    m_text->setAccessibleName(QStringLiteral("Find"));
    // No stored text holds what the code page cannot, nor more than a note.
    SetAnsiField(m_text, kNotesCapacity);
    // The box's own buttons: the one that clears it.
    for (QToolButton *button : m_text->findChildren<QToolButton *>())
        button->setAccessibleName(QStringLiteral("Clear"));
    m_allCategories = new QCheckBox(QStringLiteral("In all categories"), this);
    m_allCategories->setObjectName(QStringLiteral("findAllCategories"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("findStatus"));
    // Room for the whole hint and the longest message from the start, so
    // that no message takes the field's width. The field's own width asks
    // for 17 "x" besides its frame, and leaves out its clear button.
    const QFontMetrics textMetrics = m_text->fontMetrics();
    int hintWidth = m_text->sizeHint().width() -
                    17 * textMetrics.horizontalAdvance(QLatin1Char('x')) +
                    textMetrics.horizontalAdvance(m_text->placeholderText());
    for (QToolButton *button : m_text->findChildren<QToolButton *>())
        hintWidth += button->width() +
                     m_text->style()->pixelMetric(QStyle::PM_LineEditIconMargin, nullptr, m_text);
    m_text->setMinimumWidth(hintWidth);
    int longest = 0;
    for (const QString &message :
         {kNoMatch, kOtherCategories, kWrappedEnd, kWrappedStart, kStoreFailed})
        longest = std::max(longest, m_status->fontMetrics().horizontalAdvance(message));
    m_status->setMinimumWidth(longest + m_status->margin() * 2);
    m_status->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_allCategories);
    layout->addWidget(m_status);
    // A zero-time timer fires once the events already queued are handled.
    m_typedTimer = new QTimer(this);
    m_typedTimer->setSingleShot(true);
    m_typedTimer->setInterval(0);
    connect(m_typedTimer, &QTimer::timeout, this, &FindBar::runTyped);
    connect(m_text, &QLineEdit::textEdited, this, &FindBar::typed);
    connect(m_text, &QLineEdit::returnPressed, this, [this] { findNext(true); });
    connect(m_allCategories, &QCheckBox::toggled, this, &FindBar::runTyped);
    // On the browser: a tool window's keys count as its parent window's, so
    // these work from either, and a second pair here would make them clash.
    AddWindowKey(
        browser, QKeySequence(Qt::Key_F3), [this] { findNext(true); }, this);
    AddWindowKey(
        browser, QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { findNext(false); }, this);
}

QString FindBar::text() const
{
    return m_text->text();
}

void FindBar::start()
{
    show();
    raise();
    activateWindow();
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_text->selectAll();
}

void FindBar::findNext(bool forward)
{
    runTyped();
    search(forward, false);
}

void FindBar::typed(const QString &text)
{
    if (m_typed.isEmpty())
        qApp->installEventFilter(this);
    m_typed.append(text);
    m_typedTimer->start();
}

// Anything else the user does comes after the searches of the keys before
// it, as it would if each key searched at once.
bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
        if (watched != m_text)
            runTyped();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        runTyped();
        break;
    case QEvent::Hide:
    case QEvent::Close:
        if (watched == this || watched == m_browser)
            runTyped();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// A text within the one typed after it is never searched alone: the later
// search, from the same row, stops where searching both in turn would,
// unless a turn to All in between would have changed the rows.
void FindBar::runTyped()
{
    if (m_typed.isEmpty())
        return;
    m_typedTimer->stop();
    qApp->removeEventFilter(this);
    const QStringList texts = std::exchange(m_typed, {});
    const bool allCategories = m_allCategories->isChecked();
    const bool mayJoin = !allCategories || m_browser->currentCategory() == kCategoryAll;
    QString skipped;
    for (qsizetype k = 0; k < texts.size(); ++k) {
        const QString &text = texts[k];
        if (k + 1 < texts.size() && mayJoin &&
            (text.isEmpty() || RecordSearch::Within(RecordSearch::Prepare(text),
                                                    RecordSearch::Prepare(texts[k + 1])))) {
            skipped = text;
            continue;
        }
        if (text.isEmpty())
            m_status->clear();
        else
            showOutcome(m_browser->findTyped(text, skipped, allCategories), true);
        skipped.clear();
    }
}

void FindBar::search(bool forward, bool fromCurrent)
{
    if (m_text->text().isEmpty()) {
        m_status->clear();
        return;
    }
    showOutcome(
        m_browser->findRecord(m_text->text(), forward, fromCurrent, m_allCategories->isChecked()),
        forward);
}

void FindBar::showOutcome(const BrowseRecordWindow::FindOutcome &found, bool forward)
{
    switch (found.result) {
    case BrowseRecordWindow::FindResult::Found:
        if (!found.wrapped)
            m_status->clear();
        else
            m_status->setText(forward ? kWrappedEnd : kWrappedStart);
        break;
    case BrowseRecordWindow::FindResult::NotFound:
        m_status->setText(kNoMatch);
        break;
    case BrowseRecordWindow::FindResult::OtherCategories:
        m_status->setText(kOtherCategories);
        break;
    case BrowseRecordWindow::FindResult::StoreFailed:
        m_status->setText(kStoreFailed);
        break;
    }
}

} // namespace corvane
