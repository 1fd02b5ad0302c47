// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AboutWindow.h"

#include "widgets/DesktopFont.h"
#include "widgets/DialogLayout.h"
#include "widgets/DialogUnits.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMouseEvent>

namespace corvane {

namespace {

// The label belongs to the parent, through which the constructor later finds all of them.
QLabel *AddText(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

AboutWindow::AboutWindow(QWidget *parent) : QMdiSubWindow(parent)
{
    setObjectName(QStringLiteral("AboutWindow"));
    // Closing deletes the window, so a pointer from Open must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // CustomizeWindowHint drops the default title bar buttons and leaves only the title, so keys
    // and clicks do the closing.
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setSystemMenu(nullptr);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(QStringLiteral("Corvane Information"));
    setFont(WindowFont(8));

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("aboutContent"));
    // The content has no parent yet and would not inherit the window's font, from which the dialog
    // units below are worked out.
    content->setFont(font());

    QLabel *name = AddText(content, QStringLiteral("Corvane "));
    name->setObjectName(QStringLiteral("programName"));
    QFont nameFont = content->font();
    nameFont.setPointSize(12);
    nameFont.setWeight(QFont::Bold);
    name->setFont(nameFont);

    QLabel *version = AddText(content, QStringLiteral("Version 0.55 beta 12/19/1999"));
    version->setObjectName(QStringLiteral("version"));
    QLabel *first = AddText(content, QStringLiteral("Corvane developers"));
    first->setObjectName(QStringLiteral("maker1"));
    QLabel *second = AddText(content, QStringLiteral("Free software"));
    second->setObjectName(QStringLiteral("maker2"));
    second->setAttribute(Qt::WA_TranslucentBackground, false);
    second->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    using L = DialogLayout;
    m_layout = DialogLayout(QSize(203, 117), {
                                                 {name, 76, 9, 0, 0, L::OwnSize},
                                                 {version, 53, 32, 0, 0, L::OwnSize},
                                                 {first, 5, 96, 0, 0, L::OwnSize},
                                                 {second, 5, 104, 79, 10},
                                             });
    const DialogUnits du(content->font());
    // With the content fixed in pixels, adjustSize in Open only has to add the frame.
    content->setFixedSize(du.toPixels(m_layout.designSize()));
    m_layout.place(du, m_layout.designSize());

    // Labels pass clicks on to the window, which closes on them.
    for (QLabel *label : content->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    setWidget(content);
}

AboutWindow *AboutWindow::Open(QMdiArea *area)
{
    auto *window = new AboutWindow;
    // The area becomes the parent and owner here; passing the window's own flags keeps the bare
    // title bar.
    area->addSubWindow(window, window->windowFlags());
    // The frame around the content is known only once the style has
    // polished the window inside the area.
    window->ensurePolished();
    window->adjustSize();
    window->setFixedSize(window->size());
    const QRect free = area->viewport()->rect();
    // Centres the window in the visible area: with 800 by 600 free and a window of 300 by 200,
    // (399, 299) less (149, 99) puts its corner at (250, 200).
    window->move(free.center() - window->rect().center());
    window->show();
    area->setActiveSubWindow(window);
    // keyPressEvent gets the closing keys only while the focus is here.
    window->setFocus(Qt::OtherFocusReason);
    return window;
}

void AboutWindow::keyPressEvent(QKeyEvent *event)
{
    // A window without a close box must close from the keyboard too.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        close();
        return;
    default:
        QMdiSubWindow::keyPressEvent(event);
    }
}

// Tests the content's rectangle in window coordinates, so a press on the title bar or frame does
// not close the window.
bool AboutWindow::closesOn(const QMouseEvent *event) const
{
    const bool button = event->button() == Qt::LeftButton || event->button() == Qt::RightButton;
    return button && widget() && widget()->geometry().contains(event->position().toPoint());
}

void AboutWindow::mousePressEvent(QMouseEvent *event)
{
    if (closesOn(event)) {
        event->accept();
        close();
        return;
    }
    // Presses outside the content go on to the base class, which moves the window by its title
    // bar.
    QMdiSubWindow::mousePressEvent(event);
}

void AboutWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Narrower than a single press: a double click with the right button goes to the base class.
    if (event->button() == Qt::LeftButton && closesOn(event)) {
        event->accept();
        close();
        return;
    }
    QMdiSubWindow::mouseDoubleClickEvent(event);
}

} // namespace corvane
