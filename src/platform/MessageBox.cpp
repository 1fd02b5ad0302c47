/*
 * Puts a question or notice to the user and returns the button chosen. An installed answerer takes
 * the request first and its answer is final, with no window shown; otherwise a modal Qt box asks.
 * Both ways take the same MessageRequest.
 */
#include "platform/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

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

// Escape and the close box answer Cancel whatever buttons the box shows;
// QMessageBox would otherwise pick No or the only button.
class Box : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    // Read after exec(), where it outranks any clicked button.
    bool cancelled = false;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Escape with a modifier held goes to QMessageBox as any other key does.
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            cancelled = true;
            done(0);
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    // QMessageBox ignores the close box when it finds no escape button
    // among the buttons, so the close is answered here.
    void closeEvent(QCloseEvent *event) override
    {
        // A close that follows a click must not turn that button's answer into Cancel.
        if (clickedButton()) {
            QMessageBox::closeEvent(event);
            return;
        }
        cancelled = true;
        event->accept();
        done(0);
    }
};

MsgButton ShowQtBox(const MessageRequest &request)
{
    Box box(ToQt(request.icon), request.caption, request.text, QMessageBox::NoButton,
            QApplication::activeWindow());
    struct Choice {
        MsgButton button;
        QMessageBox::StandardButton standard;
    };
    // The order of adding fixes the order shown: OK, Yes, No, Cancel.
    static const Choice kChoices[] = {{MsgOk, QMessageBox::Ok},
                                      {MsgYes, QMessageBox::Yes},
                                      {MsgNo, QMessageBox::No},
                                      {MsgCancel, QMessageBox::Cancel}};
    // The buttons are a bit mask: MsgYes | MsgNo adds Yes, then No, and skips the other two. A
    // default button outside the mask is never set.
    for (const Choice &choice : kChoices) {
        if (!(request.buttons & choice.button))
            continue;
        QPushButton *button = box.addButton(choice.standard);
        if (choice.button == request.defaultButton)
            box.setDefaultButton(button);
    }
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    if (box.cancelled || !clicked)
        return MsgCancel;
    // Maps the clicked button back to its MsgButton. For a choice that was not added, button()
    // gives null, which cannot match, as clicked is not null here.
    for (const Choice &choice : kChoices) {
        if (box.button(choice.standard) == clicked)
            return choice.button;
    }
    return MsgCancel;
}

} // namespace

MsgButton ShowMessage(const QString &caption, MsgIcon icon, const QString &text, int buttons,
                      MsgButton defaultButton)
{
    MessageRequest request{caption, icon, text, buttons, defaultButton};
    if (Answerer())
        return Answerer()(request);
    return ShowQtBox(request);
}

// Hands back the answerer it replaces, so a caller can put that one back later; setting an empty
// one brings back the Qt box.
MessageAnswerer SetMessageAnswerer(MessageAnswerer answerer)
{
    MessageAnswerer previous = std::move(Answerer());
    Answerer() = std::move(answerer);
    return previous;
}

} // namespace corvane
