// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HelpWindow.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace corvane {

namespace {

// Shows the manual in a single window that is reused while it stays open. Open creates it, loads
// the file, lists its headings and goes to the wanted section. The shared pointer returned here
// clears itself when the window is deleted, which tells the next Open to build another. To remain
// usable beside a modal window, keepOver makes the help window that window's child, and
// eventFilter moves it back to the frame when the modal one hides.
QPointer<HelpWindow> &TheWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}

// The contents items keep their heading's anchor under this role; fillContents writes it and a
// click reads it back.
constexpr int kAnchorRole = Qt::UserRole;

// The help window's keys act only while it is the active window; they go
// on working while a modal window it stands over waits.
void AddHelpKey(QWidget *window, const QKeySequence &key, std::function<void()> action)
{
    auto *shortcut = new QShortcut(key, window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, [window, action = std::move(action)] {
        // An open popup, such as the find field's context menu, keeps its keys: Escape then closes
        // the popup and not the manual.
        if (QApplication::activeWindow() == window && !QApplication::activePopupWidget())
            action();
    });
}

} // namespace

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Corvane manual"));
    // Closing deletes the window, so no code may keep a plain pointer to it across a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::NonModal);

    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("helpBack"));
    m_back->setText(QStringLiteral("Back"));
    m_back->setToolTip(QStringLiteral("Back (Alt+Left)"));
    m_back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack, nullptr, this));
    m_back->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Both history buttons start disabled; the text's backwardAvailable and forwardAvailable
    // signals switch them from then on.
    m_back->setEnabled(false);
    m_forward = new QToolButton(this);
    m_forward->setObjectName(QStringLiteral("helpForward"));
    m_forward->setText(QStringLiteral("Forward"));
    m_forward->setToolTip(QStringLiteral("Forward (Alt+Right)"));
    m_forward->setIcon(style()->standardIcon(QStyle::SP_ArrowForward, nullptr, this));
    m_forward->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_forward->setEnabled(false);

    auto *findLabel = new QLabel(QStringLiteral("Find:"), this);
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("helpFind"));
    m_find->setPlaceholderText(QStringLiteral("Find in the manual (Ctrl+F, F3)"));
    m_find->setClearButtonEnabled(true);
    findLabel->setBuddy(m_find);

    m_contents = new QTreeWidget(this);
    m_contents->setObjectName(QStringLiteral("helpContents"));
    m_contents->setHeaderHidden(true);
    m_contents->setAccessibleName(QStringLiteral("Contents"));
    m_contents->setColumnCount(1);
    m_text = new QTextBrowser(this);
    m_text->setObjectName(QStringLiteral("helpText"));
    m_text->setAccessibleName(QStringLiteral("Manual"));
    // Links within the manual are followed in place, while external ones are not handed to the
    // desktop's browser.
    m_text->setOpenLinks(true);
    m_text->setOpenExternalLinks(false);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_contents);
    splitter->addWidget(m_text);
    splitter->setStretchFactor(1, 3);

    auto *row = new QHBoxLayout;
    row->addWidget(m_back);
    row->addWidget(m_forward);
    row->addStretch(1);
    row->addWidget(findLabel);
    row->addWidget(m_find, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(splitter, 1);

    connect(m_back, &QToolButton::clicked, m_text, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_text, &QTextBrowser::forward);
    connect(m_text, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_text, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    connect(m_contents, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { showSection(item->data(0, kAnchorRole).toString()); });
    // A double-click can send both signals. The second call finds the section already shown and
    // only scrolls to it.
    connect(m_contents, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { showSection(item->data(0, kAnchorRole).toString()); });
    connect(m_find, &QLineEdit::returnPressed, this, [this] { findNext(); });

    AddHelpKey(this, QKeySequence(QKeySequence::Find), [this] {
        m_find->setFocus(Qt::ShortcutFocusReason);
        m_find->selectAll();
    });
    AddHelpKey(this, QKeySequence(Qt::Key_F3), [this] { findNext(); });
    AddHelpKey(this, QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { findNext(true); });
    AddHelpKey(this, QKeySequence(Qt::ALT | Qt::Key_Left), [this] { m_text->backward(); });
    AddHelpKey(this, QKeySequence(Qt::ALT | Qt::Key_Right), [this] { m_text->forward(); });
    AddHelpKey(this, QKeySequence(Qt::Key_Escape), [this] { close(); });

    // The size follows the font: with characters 8 pixels wide and lines of 16, the window is 960
    // by 640.
    const QFontMetrics metrics(font());
    resize(metrics.averageCharWidth() * 120, metrics.lineSpacing() * 40);
}

HelpWindow *HelpWindow::Current()
{
    return TheWindow();
}

// Fails for an unreadable file and also for one that yields an empty document, so Open never shows
// a blank manual.
bool HelpWindow::load(const QString &manualFile)
{
    if (!QFileInfo(manualFile).isReadable())
        return false;
    // An absolute path keeps the address independent of the working directory; showSection builds
    // its addresses from this one.
    m_manual = QUrl::fromLocalFile(QFileInfo(manualFile).absoluteFilePath());
    m_text->setSource(m_manual);
    fillContents();
    return !m_text->document()->isEmpty();
}

// Builds the contents tree in one pass over the text. parents[n] is the latest heading of level n
// still open, with slot 0 unused. A heading hangs under the nearest higher level present, so a
// level 3 straight after a level 1 becomes its child.
void HelpWindow::fillContents()
{
    m_contents->clear();
    QTreeWidgetItem *parents[7] = {};
    for (QTextBlock block = m_text->document()->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level < 1 || level > 6)
            continue;
        QString anchor;
        for (auto it = block.begin(); !it.atEnd() && anchor.isEmpty(); ++it) {
            const QStringList names = it.fragment().charFormat().anchorNames();
            if (!names.isEmpty())
                anchor = names.front();
        }
        // A heading without an anchor gives showSection nothing to jump to, so it is left out.
        if (anchor.isEmpty())
            continue;
        QTreeWidgetItem *parent = nullptr;
        for (int up = level - 1; up >= 1 && !parent; --up)
            parent = parents[up];
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_contents);
        item->setText(0, block.text());
        item->setData(0, kAnchorRole, anchor);
        parents[level] = item;
        // Deeper headings end here. Otherwise, for levels 1, 2, 1, 3, the last would hang under
        // the old level 2 and not under the second level 1.
        for (int below = level + 1; below <= 6; ++below)
            parents[below] = nullptr;
    }
    m_contents->expandToDepth(1);
}

void HelpWindow::showSection(const QString &section)
{
    QUrl url = m_manual;
    // A null string removes the fragment altogether, where an empty one would leave a bare # and
    // make the address differ from m_manual.
    url.setFragment(section.isEmpty() ? QString() : section);
    // The address can be unchanged although the reader has scrolled away, so the section is sought
    // again without a new history entry.
    if (m_text->source() == url)
        m_text->scrollToAnchor(section);
    else
        m_text->setSource(url);
}

// Each hit is selected and moves the cursor, so a repeated call goes on from there. An empty field
// returns false without a beep.
bool HelpWindow::findNext(bool backward)
{
    const QString wanted = m_find->text();
    if (wanted.isEmpty())
        return false;
    const QTextDocument::FindFlags flags =
        backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (m_text->find(wanted, flags))
        return true;
    // Round the end to the other side.
    QTextCursor cursor = m_text->textCursor();
    cursor.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    m_text->setTextCursor(cursor);
    if (m_text->find(wanted, flags))
        return true;
    QApplication::beep();
    return false;
}

// Changes the window's parent, since a modal window blocks other windows but not its own children.
// The event filter sits on a modal host only, never on the frame.
void HelpWindow::keepOver(QWidget *host)
{
    if (m_host == host && parentWidget() == host)
        return;
    if (m_host && m_host != m_frame)
        m_host->removeEventFilter(this);
    m_host = host;
    const bool shown = isVisible();
    // setParent hides a window and may move it, so its place and visibility are noted first and
    // restored afterwards. The flags are passed along to keep it a window of its own.
    const QRect place = geometry();
    setParent(host, windowFlags());
    if (host && host != m_frame)
        host->installEventFilter(this);
    if (shown) {
        setGeometry(place);
        show();
    }
}

// Hide arrives while the modal window still exists. Moving away now matters, because a child is
// deleted together with its parent.
bool HelpWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The modal window it stood over has closed: it stays, over the frame.
    if (watched == m_host && event->type() == QEvent::Hide && m_host != m_frame)
        keepOver(m_frame ? m_frame.data() : nullptr);
    return QWidget::eventFilter(watched, event);
}

bool HelpWindow::Open(const QString &manualFile, const QString &section, QWidget *frame)
{
    QPointer<HelpWindow> &window = TheWindow();
    const bool created = !window;
    // The file is read only for a new window; one already open keeps the manual it has.
    if (created) {
        auto *made = new HelpWindow(frame);
        if (!made->load(manualFile)) {
            delete made;
            return false;
        }
        // Both are set before keepOver runs, which then sees that the frame is already the host
        // and returns at once.
        made->m_frame = frame;
        made->m_host = frame;
        // Stored only after a successful load, so a failed one leaves no window behind.
        window = made;
    }
    QWidget *modal = QApplication::activeModalWidget();
    window->keepOver(modal ? modal : frame);
    window->showSection(section);
    // Back starts from the first place shown.
    if (created)
        window->m_text->clearHistory();
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

} // namespace corvane
