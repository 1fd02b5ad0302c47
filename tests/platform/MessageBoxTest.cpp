/*
 * Drives the real box that ShowMessage opens and checks both what it displays and which answer it
 * returns. ShowMessage returns only once the box is answered, so each test first queues its action
 * with OnBox and then makes the call, and the action runs from the event loop while the box is up.
 * What an action reads goes into locals of the test, to be checked after the call.
 */
#include "platform/MessageBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace corvane {
namespace {

// Runs `act` on the real box once it is up, and as a last resort presses
// its first button so that a box that ignores `act` cannot hang the test.
void OnBox(std::function<void(QMessageBox *)> act)
{
    // Nothing runs until an event loop does, which is inside the later ShowMessage call. OnBox has
    // returned by then, so `act` is captured by value.
    QTimer::singleShot(0, [act] {
        if (!QTest::qWaitFor(
                [] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); })) {
            ADD_FAILURE() << "no message box";
            return;
        }
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        act(box);
        // With `box` as its context the timer is dropped when the box is destroyed, so the lambda
        // does not touch a dead pointer.
        QTimer::singleShot(200, box, [box] {
            if (box->isVisible()) {
                ADD_FAILURE() << "box still open";
                box->buttons().first()->click();
            }
        });
    });
}

QStringList ButtonTexts(QMessageBox *box)
{
    QStringList texts;
    auto *buttonBox = box->findChild<QDialogButtonBox *>();
    for (QAbstractButton *button : buttonBox->buttons())
        texts << button->text().remove(u'&');
    return texts;
}

TEST(MessageBox, RealBoxShowsTheRequest)
{
    QStringList buttons;
    QString caption, text, defaultText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    OnBox([&](QMessageBox *box) {
        buttons = ButtonTexts(box);
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        defaultText = box->defaultButton() ? box->defaultButton()->text().remove(u'&') : "";
        // The click ends the box, so everything is read before it.
        box->button(QMessageBox::No)->click();
    });
    const MsgButton answer =
        ShowMessage("Question", MsgIcon::Question, "Save?", MsgCancel | MsgNo | MsgYes, MsgNo);
    EXPECT_EQ(answer, MsgNo);
    EXPECT_EQ(caption, "Question");
    EXPECT_EQ(text, "Save?");
    EXPECT_EQ(icon, QMessageBox::Question);
    // Platforms order the buttons differently, so only their number and presence are checked.
    EXPECT_EQ(buttons.size(), 3);
    EXPECT_TRUE(buttons.contains("Yes") && buttons.contains("No") && buttons.contains("Cancel"));
    EXPECT_EQ(defaultText, "No");
}

TEST(MessageBox, EscapeAndCloseAnswerCancel)
{
    const struct {
        const char *what;
        int buttons;
        bool close;
    } cases[] = {
        {"Escape, Yes and No", MsgYes | MsgNo, false},
        {"Escape, OK only", MsgOk, false},
        {"close box, Yes and No", MsgYes | MsgNo, true},
        {"close box, OK and Yes", MsgOk | MsgYes, true},
    };
    for (const auto &c : cases) {
        OnBox([&](QMessageBox *box) {
            if (c.close)
                box->close();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        // No case offers a Cancel button, yet MsgCancel comes back: callers must expect it
        // whatever buttons they pass.
        EXPECT_EQ(ShowMessage("", MsgIcon::Warning, "x", c.buttons, MsgYes), MsgCancel) << c.what;
    }
}

} // namespace
} // namespace corvane
