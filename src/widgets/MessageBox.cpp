// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/MessageBox.h"

#include "widgets/BusyCursor.h"
#include "widgets/WindowKeys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

namespace corvane {

namespace {

MessageAnswerer &Answerer()
{
    static MessageAnswerer answerer;
    return answerer;
}

QMessageBox::Icon ToQt(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Stop:
        return QMessageBox::Critical;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Escape and the close box give the request's escape answer, or nothing at
// all; QMessageBox would otherwise pick No or the only button.
class Box : public QMessageBox {
public:
    Box(QMessageBox::Icon icon, const QString &title, const QString &text, MsgButton escape,
        QWidget *parent)
        : QMessageBox(icon, title, text, QMessageBox::NoButton, parent), m_escape(escape)
    {
    }
    MsgButton escaped = MsgNone;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            escape();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    // QMessageBox ignores the close box when it finds no escape button
    // among the buttons, so the close is answered here.
    void closeEvent(QCloseEvent *event) override
    {
        if (clickedButton()) {
            QMessageBox::closeEvent(event);
            return;
        }
        event->ignore();
        escape();
    }

private:
    void escape()
    {
        if (m_escape == MsgNone) {
            QApplication::beep();
            return;
        }
        escaped = m_escape;
        done(0);
    }

    MsgButton m_escape;
};

MsgButton ShowQtBox(const MessageRequest &request)
{
    // The window system is handed the program's name for an empty title; a
    // blank is a title that shows as none.
    const QString title = request.caption.isEmpty() ? QStringLiteral(" ") : request.caption;
    Box box(ToQt(request.icon), title, request.text, request.escapeAnswer(), DialogParent());
    struct Choice {
        MsgButton button;
        const char *text;
        const char *objectName;
    };
    // Buttons of one role keep the order in which they were added, whatever
    // the desktop's button layout; standard buttons would be reordered by it.
    static const Choice kChoices[] = {{MsgOk, "OK", "okButton"},
                                      {MsgYes, "&Yes", "yesButton"},
                                      {MsgNo, "&No", "noButton"},
                                      {MsgCancel, "Cancel", "cancelButton"}};
    std::vector<std::pair<QAbstractButton *, MsgButton>> added;
    for (const Choice &choice : kChoices) {
        if (!(request.buttons & choice.button))
            continue;
        QPushButton *button =
            box.addButton(QString::fromLatin1(choice.text), QMessageBox::ActionRole);
        button->setObjectName(QString::fromLatin1(choice.objectName));
        if (choice.button == request.defaultButton)
            box.setDefaultButton(button);
        added.emplace_back(button, choice.button);
    }
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    if (box.escaped != MsgNone || !clicked)
        return box.escaped != MsgNone ? box.escaped : MsgCancel;
    for (const auto &[button, answer] : added) {
        if (button == clicked)
            return answer;
    }
    return MsgCancel;
}

} // namespace

MsgButton MessageRequest::escapeAnswer() const
{
    if (buttons & MsgCancel)
        return MsgCancel;
    if (escapeButton != MsgNone)
        return escapeButton;
    // A box of OK alone is only read; Escape closes it.
    if (!(buttons & (MsgYes | MsgNo)))
        return MsgCancel;
    return MsgNone;
}

MsgButton ShowMessage(const QString &caption, MsgIcon icon, const QString &text, int buttons,
                      MsgButton defaultButton, MsgButton escapeButton)
{
    MessageRequest request{caption, icon, text, buttons, defaultButton, escapeButton};
    const NormalCursor arrow;
    if (Answerer())
        return Answerer()(request);
    return ShowQtBox(request);
}

MessageAnswerer SetMessageAnswerer(MessageAnswerer answerer)
{
    MessageAnswerer previous = std::move(Answerer());
    Answerer() = std::move(answerer);
    return previous;
}

} // namespace corvane
