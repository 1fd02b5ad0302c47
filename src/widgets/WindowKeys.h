// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeySequence>

#include <functional>

class QAbstractButton;
class QPushButton;
class QShortcut;
class QString;
class QWidget;

namespace corvane {

// True when a key of the widget's window may run its command now: that
// window is the active one, no other modal window of the program is open
// and no drop-down or menu is showing. Keys typed faster than a new window
// activates still reach the old one, and Qt matches shortcuts before it
// blocks input to a window under a modal one, so every command key asks.
// alsoFrom names a window whose activity counts as the widget's own (a
// tool window that shares its keys).
bool WindowMayAct(const QWidget *widget, const QWidget *alsoFrom = nullptr);

// True while a modal window of the program is open.
bool ModalWindowOpen();

// The window a new dialog or message box is to stand over: the modal window
// on top, else the active window, else the one the activation goes back to.
// Right after another window closed no window may be active yet; a box
// without a parent would not be kept above the frame it blocks.
QWidget *DialogParent();

// From then on, a window of the program that had the activation and closes
// hands it back to the window below it (the modal window still open, else
// its parent) unless another window of the program took it: without a
// window manager, or with one that does not, no window would be active,
// and no key of any window would act. Window keys install it too.
void ReturnActivationOnClose();

// A key for the whole window of the owner that runs the action only when
// WindowMayAct allows it.
QShortcut *AddWindowKey(QWidget *owner, const QKeySequence &key, std::function<void()> action,
                        const QWidget *alsoFrom = nullptr);

// Buttons carry their key for the whole window and never take the focus or
// act as a default button.
void SetWindowKey(QAbstractButton *button, const QKeySequence &key);
void MakeCommandButton(QAbstractButton *button);
// A command button with its name and tooltip; its mnemonic obeys
// WindowMayAct and clicks at once.
QPushButton *AddCommandButton(QWidget *parent, const QString &text, const char *objectName,
                              const QString &toolTip);

} // namespace corvane
