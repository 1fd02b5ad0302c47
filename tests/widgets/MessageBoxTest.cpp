// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/MessageBox.h"

#include "support/ModalWindow.h"
#include "support/TestSupport.h"
#include "widgets/BusyCursor.h"
#include "widgets/FileDialogs.h"

#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace corvane {
namespace {

// Runs `act` on the real box once it is up.
std::unique_ptr<test::ModalDriver> OnBox(std::function<void(QMessageBox *)> act)
{
    // `act` is captured by value, so the driver keeps its own copy of it. The callers' lambdas
    // capture their locals by reference, so those locals must outlive the returned driver.
    return std::make_unique<test::ModalDriver>(
        test::As<QMessageBox>([act](QMessageBox &box) { act(&box); }));
}

// The button texts from left to right, as the user sees them.
QStringList ButtonTexts(QMessageBox *box)
{
    // QMessageBox keeps its buttons in an inner QDialogButtonBox, whose list does not promise the
    // order on screen. The texts are therefore sorted by position.
    auto *buttonBox = box->findChild<QDialogButtonBox *>();
    QList<QAbstractButton *> buttons = buttonBox->buttons();
    // The origin of each button, mapped to the screen, gives its left edge. The box must already
    // be laid out, so this belongs in a driver's action.
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton *a, QAbstractButton *b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    // Without the mnemonic marker "&Yes" compares as "Yes", whatever letter a button underlines.
    QStringList texts;
    for (QAbstractButton *button : buttons)
        texts << button->text().remove(u'&');
    return texts;
}

// Gives null when no button has the text. Callers click the result directly, so they ask for a
// button that their request includes.
QAbstractButton *ButtonByText(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text().remove(u'&') == text)
            return button;
    }
    return nullptr;
}

// A desktop whose dialogs put the buttons in another order (GNOME's, KDE's, macOS's).
class ButtonLayoutStyle : public QProxyStyle {
public:
    // `layout` is a QDialogButtonBox::ButtonLayout value, held as an int because styleHint returns
    // one.
    explicit ButtonLayoutStyle(int layout) : m_layout(layout) {}
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *data) const override
    {
        // Only the button order is replaced; other hints still come from the base style.
        if (hint == SH_DialogButtonLayout)
            return m_layout;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

private:
    int m_layout;
};

// ShowMessage blocks until the box is answered and the box is then gone. The action copies what it
// sees into locals, and the checks run after the call.
TEST(MessageBox, RealBoxShowsTheRequest)
{
    QStringList buttons;
    QString caption, text, defaultText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    const auto driver = OnBox([&](QMessageBox *box) {
        buttons = ButtonTexts(box);
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        // A box without a default button gives an empty text here, which fails the comparison with
        // "No" and avoids a null access.
        defaultText = box->defaultButton() ? box->defaultButton()->text().remove(u'&') : "";
        // The click ends the box, so it comes after the last read.
        ButtonByText(box, "No")->click();
    });
    const MsgButton answer =
        ShowMessage("Question", MsgIcon::Question, "Save?", MsgCancel | MsgNo | MsgYes, MsgNo);
    EXPECT_EQ(answer, MsgNo);
    EXPECT_EQ(caption, "Question");
    EXPECT_EQ(text, "Save?");
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttons.join(u' ').toStdString(), "Yes No Cancel");
    EXPECT_EQ(defaultText, "No");
}

// An empty title would reach the window system as the program's name.
TEST(MessageBox, ABoxWithoutTitleShowsABlankOne)
{
    QString caption;
    const auto driver = OnBox([&](QMessageBox *box) {
        // The title is read from the native window, since that is the one the window system gets.
        // Without a native window "none" is noted, which fails the blank check below.
        caption = box->windowHandle() ? box->windowHandle()->title() : QStringLiteral("none");
        ButtonByText(box, "OK")->click();
    });
    ShowMessage(QString(), MsgIcon::None, "Please enter location of instapp.exe in Setup.", MsgOk);
    // A single space passes both checks; "" fails the first and a program name fails the second.
    EXPECT_FALSE(caption.isEmpty());
    EXPECT_TRUE(caption.trimmed().isEmpty()) << caption.toStdString();
}

TEST(MessageBox, ButtonsStayInTheirOrderOnEveryDesktop)
{
    const struct {
        const char *what;
        int layout;
    } layouts[] = {
        {"Windows", QDialogButtonBox::WinLayout},
        {"GNOME", QDialogButtonBox::GnomeLayout},
        {"KDE", QDialogButtonBox::KdeLayout},
        {"macOS", QDialogButtonBox::MacLayout},
    };
    for (const auto &l : layouts) {
        QStyle *previous = QApplication::style();
        // Setting a new application style deletes the old one, so `previous` dangles after the
        // next call. The name is kept to create the style again at the end of the round.
        const QString previousName = previous->name();
        QApplication::setStyle(new ButtonLayoutStyle(l.layout));
        QStringList buttons;
        const auto driver = OnBox([&](QMessageBox *box) {
            buttons = ButtonTexts(box);
            ButtonByText(box, "Yes")->click();
        });
        // The default is OK but the action clicks Yes, so the expected answer can only come from
        // the click.
        EXPECT_EQ(ShowMessage("", MsgIcon::None, "x", MsgCancel | MsgNo | MsgYes | MsgOk, MsgOk),
                  MsgYes)
            << l.what;
        EXPECT_EQ(buttons.join(u' ').toStdString(), "OK Yes No Cancel") << l.what;
        QApplication::setStyle(previousName);
    }
}

// A box of Yes and No waits for one of them: Escape or the close box must
// not answer No for the person and drop unsaved work.
TEST(MessageBox, EscapeAndTheCloseBoxAnswerOnlyWhereTheBoxGivesThemAnAnswer)
{
    const struct {
        const char *what;
        int buttons;
        // Passed to ShowMessage as the answer for Escape; MsgNone names no such answer.
        MsgButton escape;
        bool close;
        MsgButton answer; // MsgNone: the box stays open
    } cases[] = {
        {"Escape, Yes and No", MsgYes | MsgNo, MsgNone, false, MsgNone},
        {"close box, Yes and No", MsgYes | MsgNo, MsgNone, true, MsgNone},
        {"Escape, Yes, No and Cancel", MsgYes | MsgNo | MsgCancel, MsgNone, false, MsgCancel},
        {"close box, Yes, No and Cancel", MsgYes | MsgNo | MsgCancel, MsgNone, true, MsgCancel},
        {"Escape, OK only", MsgOk, MsgNone, false, MsgCancel},
        {"Escape, Yes and No, Escape means Yes", MsgYes | MsgNo, MsgYes, false, MsgYes},
        {"close box, Yes and No, Escape means Yes", MsgYes | MsgNo, MsgYes, true, MsgYes},
    };
    for (const auto &c : cases) {
        bool stayedOpen = false;
        const auto driver = OnBox([&](QMessageBox *box) {
            if (c.close)
                box->close();
            else
                QTest::keyClick(box, Qt::Key_Escape);
            // Lets a pending close take effect before the visibility is read.
            QApplication::processEvents();
            // A box that stays open would block ShowMessage for good, so No is clicked to end it.
            stayedOpen = box->isVisible();
            if (stayedOpen)
                box->findChild<QPushButton *>(QStringLiteral("noButton"))->click();
        });
        const MsgButton answer =
            ShowMessage("", MsgIcon::Warning, "x", c.buttons, MsgYes, c.escape);
        // For Yes and No without an Escape answer, the box must stay open and the answer is then
        // No from the forced click. A box that wrongly answered No by itself would return the same
        // value, and only `stayedOpen` tells the two apart.
        EXPECT_EQ(stayedOpen, c.answer == MsgNone) << c.what;
        EXPECT_EQ(answer, c.answer == MsgNone ? MsgNo : c.answer) << c.what;
    }
}

TEST(MessageBox, BoxesAndFileDialogsShowTheArrowInsideABusyOperation)
{
    // -1 stands for no override cursor at all, which differs from an override that shows the
    // arrow.
    auto shape = [] {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        return cursor ? int(cursor->shape()) : -1;
    };
    // Both start at -1, so an answerer that is never called fails the arrow checks.
    int inBox = -1;
    int inDialog = -1;
    const test::Answering<MessageAnswerer> boxes(SetMessageAnswerer, [&](const MessageRequest &) {
        inBox = shape();
        return MsgOk;
    });
    const test::Answering<FileDialogAnswerer> dialogs(SetFileDialogAnswerer,
                                                      [&](const FileDialogRequest &, QString *) {
                                                          inDialog = shape();
                                                          return false;
                                                      });
    {
        // The inner scope ends the busy state before the last check, which expects no override
        // cursor to be left.
        const BusyCursor busy;
        ShowMessage("", MsgIcon::None, "x");
        QString path;
        AskFileName(FileDialogRequest{}, &path);
        // The wait cursor must be back after both calls, so the arrow may only cover it for as
        // long as a box or dialog is up.
        EXPECT_EQ(shape(), int(Qt::WaitCursor));
    }
    EXPECT_EQ(inBox, int(Qt::ArrowCursor));
    EXPECT_EQ(inDialog, int(Qt::ArrowCursor));
    EXPECT_EQ(shape(), -1);
}

} // namespace
} // namespace corvane
