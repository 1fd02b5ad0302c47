// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

namespace corvane {

enum class MsgIcon { None, Question, Warning, Stop };

// Buttons are flags so a box can ask for several; they are always shown in
// the order OK, Yes, No, Cancel whatever order the caller lists them in.
enum MsgButton : int { MsgNone = 0, MsgOk = 1, MsgYes = 2, MsgNo = 4, MsgCancel = 8 };

struct MessageRequest {
    QString caption;
    MsgIcon icon = MsgIcon::None;
    QString text;
    int buttons = MsgOk;
    MsgButton defaultButton = MsgOk;
    // What Escape and the close box answer: Cancel where the box shows it,
    // else this; MsgNone on a box of Yes and No means they do nothing there,
    // so that only an explicit answer is taken.
    MsgButton escapeButton = MsgNone;

    // The answer to Escape or the close box, MsgNone when they do nothing.
    MsgButton escapeAnswer() const;
};

// Shows a modal message box and returns the button pressed (Escape and the
// close box as escapeAnswer() says). With an answerer installed, the
// answerer is asked instead.
MsgButton ShowMessage(const QString &caption, MsgIcon icon, const QString &text,
                      int buttons = MsgOk, MsgButton defaultButton = MsgOk,
                      MsgButton escapeButton = MsgNone);

using MessageAnswerer = std::function<MsgButton(const MessageRequest &)>;

// Replaces the real boxes (tests, the command-line tool); an empty function
// restores them. Returns the previous answerer.
MessageAnswerer SetMessageAnswerer(MessageAnswerer answerer);

} // namespace corvane
