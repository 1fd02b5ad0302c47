// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/WindowKeys.h"

#include "support/ModalWindow.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace corvane {
namespace {

// A window with a text box that has the focus and one command button.
struct KeyWindow {
    // The window owns the layout, the text box and the button, so the two raw pointers below are
    // valid as long as it lives.
    std::unique_ptr<QWidget> window;
    QLineEdit *edit = nullptr;
    QPushButton *button = nullptr;

    explicit KeyWindow(const QKeySequence &key) : window(std::make_unique<QWidget>())
    {
        auto *layout = new QVBoxLayout(window.get());
        edit = new QLineEdit(window.get());
        button = new QPushButton(QStringLiteral("Insert"), window.get());
        layout->addWidget(edit);
        layout->addWidget(button);
        MakeCommandButton(button);
        SetWindowKey(button, key);
    }

    // Focus set in an inactive window takes effect only when that window becomes active, so both
    // conditions are awaited. Tests assert the result before sending keys.
    bool showFocused() const
    {
        window->show();
        window->activateWindow();
        edit->setFocus();
        return QTest::qWaitFor(
            [this] { return QApplication::activeWindow() == window.get() && edit->hasFocus(); });
    }
};

TEST(WindowKeys, KeyClicksTheButtonFromAnotherWidget)
{
    // The button's text "Insert" has no mnemonic, so even Alt+B can reach it only through the key
    // given to SetWindowKey.
    const struct {
        QKeySequence key;
        Qt::Key pressed;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {QKeySequence(Qt::Key_Insert), Qt::Key_Insert, Qt::NoModifier},
        {QKeySequence(Qt::ALT | Qt::Key_B), Qt::Key_B, Qt::AltModifier},
        {QKeySequence(Qt::CTRL | Qt::Key_Return), Qt::Key_Return, Qt::ControlModifier},
        {QKeySequence(Qt::Key_Escape), Qt::Key_Escape, Qt::NoModifier},
    };
    for (const auto &c : cases) {
        KeyWindow w(c.key);
        ASSERT_TRUE(w.showFocused());
        QSignalSpy clicked(w.button, &QAbstractButton::clicked);
        // The key goes to the text box, never to the button. Exactly one click is expected, so a
        // key that is handled twice fails as well.
        QTest::keyClick(w.edit, c.pressed, c.modifiers);
        EXPECT_EQ(clicked.count(), 1) << c.key.toString().toStdString();
        EXPECT_TRUE(w.edit->hasFocus()) << "the button takes no focus";
    }
}

TEST(WindowKeys, KeyDoesNothingWhileTheButtonCannotBePressed)
{
    // Each row switches off one property and leaves the other on, so each is shown to block the
    // key by itself.
    const struct {
        const char *what;
        bool enabled, visible;
    } cases[] = {{"disabled", false, true}, {"hidden", true, false}};
    for (const auto &c : cases) {
        KeyWindow w(QKeySequence(Qt::Key_Insert));
        ASSERT_TRUE(w.showFocused());
        w.button->setEnabled(c.enabled);
        w.button->setVisible(c.visible);
        QSignalSpy clicked(w.button, &QAbstractButton::clicked);
        QTest::keyClick(w.edit, Qt::Key_Insert);
        EXPECT_EQ(clicked.count(), 0) << c.what;

        // The same spy goes on counting. A total of 1 shows that the blocked press was dropped,
        // not kept for later, and that the key still works once the button can be pressed.
        w.button->setEnabled(true);
        w.button->setVisible(true);
        QTest::keyClick(w.edit, Qt::Key_Insert);
        EXPECT_EQ(clicked.count(), 1) << c.what << ", then able again";
    }
}

TEST(WindowKeys, KeyBelongsToItsOwnWindow)
{
    KeyWindow first(QKeySequence(Qt::Key_Insert));
    KeyWindow second(QKeySequence(Qt::Key_Delete));
    // Shown before the second window takes the activation, so the first is visible but not active
    // when its key, Insert, is pressed in the other.
    first.window->show();
    ASSERT_TRUE(second.showFocused());
    QSignalSpy firstClicked(first.button, &QAbstractButton::clicked);
    QSignalSpy secondClicked(second.button, &QAbstractButton::clicked);
    QTest::keyClick(second.edit, Qt::Key_Insert);
    EXPECT_EQ(firstClicked.count(), 0);
    EXPECT_EQ(secondClicked.count(), 0);
}

// The window behind has Alt+C as its button's key, and the dialog above has Alt+C as the mnemonic
// of "&Code page:". The press must reach the label alone.
TEST(WindowKeys, AnotherWindowsKeyLeavesThisWindowsMnemonicAlone)
{
    KeyWindow behind(QKeySequence(Qt::ALT | Qt::Key_C));
    ASSERT_TRUE(behind.showFocused());
    QDialog dialog(behind.window.get());
    auto *layout = new QVBoxLayout(&dialog);
    auto *edit = new QLineEdit(&dialog);
    auto *label = new QLabel(QStringLiteral("&Code page:"), &dialog);
    auto *buddy = new QLineEdit(&dialog);
    // A label's mnemonic moves the focus to its buddy, so focus in `buddy` shows that the mnemonic
    // acted.
    label->setBuddy(buddy);
    layout->addWidget(edit);
    layout->addWidget(label);
    layout->addWidget(buddy);
    dialog.setModal(true);
    // Shown without exec(), which would block; the dialog is modal all the same and the test goes
    // on to send the key.
    dialog.show();
    dialog.activateWindow();
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QApplication::activeWindow() == &dialog && edit->hasFocus(); }));
    QSignalSpy clicked(behind.button, &QAbstractButton::clicked);
    QTest::keyClick(edit, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(buddy->hasFocus());
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(clicked.count(), 0);
}

// A window that closes while it has the activation hands it back to the
// window below, also where no window system does: else no window would be
// active, and no key of any window, Alt+F4 included, would act. A box that
// opens right after another has closed, before the activation is back,
// still stands over that window.
TEST(WindowKeys, AWindowThatClosesHandsTheActivationBackSoTheKeysBelowAct)
{
    const struct {
        const char *name;
        // Opens a window over `below` and returns once it is closed; the checks after the loop's
        // call rely on that.
        std::function<void(QWidget &below)> run;
    } cases[] = {
        {"a message box answered with Return",
         [](QWidget &) {
             // The driver is set up first because ShowMessage does not return before the box is
             // answered.
             const test::ModalDriver box(
                 [](QWidget &window) { QTest::keyClick(&window, Qt::Key_Return); });
             EXPECT_EQ(ShowMessage(QString(), MsgIcon::None, QStringLiteral("Read me.")), MsgOk);
         }},
        {"a box right after another",
         [](QWidget &below) {
             for (int i = 0; i < 2; ++i) {
                 // Reset for each box, so a driver that never ran leaves null and fails the
                 // comparison with `below`.
                 QWidget *parent = nullptr;
                 const test::ModalDriver box([&](QWidget &window) {
                     parent = window.parentWidget();
                     QTest::keyClick(&window, Qt::Key_Escape);
                 });
                 // The second round opens its box straight after the first has closed, with no
                 // wait for the activation between them.
                 ShowMessage(QString(), MsgIcon::Warning, QStringLiteral("Box %1").arg(i));
                 EXPECT_EQ(parent, &below) << "box " << i;
             }
         }},
        {"a modal dialog closed with Escape",
         [](QWidget &below) {
             QDialog dialog(&below);
             const test::ModalDriver escape(
                 [](QWidget &window) { QTest::keyClick(&window, Qt::Key_Escape); });
             dialog.exec();
         }},
        {"a tool window closed",
         [](QWidget &below) {
             QDialog tool(&below, Qt::Tool);
             tool.show();
             tool.activateWindow();
             // The tool window must hold the activation before it closes, or there would be
             // nothing to hand back. A failure here leaves only this lambda; the checks after it
             // still run.
             ASSERT_TRUE(QTest::qWaitForWindowActive(&tool));
             tool.close();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KeyWindow w(QKeySequence(Qt::Key_Insert));
        ASSERT_TRUE(w.showFocused());
        c.run(*w.window);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return QApplication::activeWindow() == w.window.get(); }, 1000));
        QSignalSpy clicked(w.button, &QAbstractButton::clicked);
        // An active window is not enough: the key must also reach its button, so one press has to
        // give one click.
        QTest::keyClick(w.edit, Qt::Key_Insert);
        EXPECT_EQ(clicked.count(), 1);
    }
}

TEST(WindowKeys, CommandButtonsAreNoTabStopsAndNoDefault)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *edit = new QLineEdit(&dialog);
    auto *button = new QPushButton(QStringLiteral("OK"), &dialog);
    layout->addWidget(edit);
    layout->addWidget(button);
    // Made the default on purpose, so that MakeCommandButton has something to undo.
    button->setDefault(true);
    MakeCommandButton(button);
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);

    dialog.show();
    dialog.activateWindow();
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    // A dialog presses its default button on Enter; there must be none.
    QTest::keyClick(edit, Qt::Key_Return);
    // The button is the only other widget in the layout, so Tab would land on it if it took focus.
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(clicked.count(), 0);
    // Return must neither press the button nor close the dialog.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(button->hasFocus());
}

} // namespace
} // namespace corvane
