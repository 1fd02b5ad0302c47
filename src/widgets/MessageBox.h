#pragma once

#include <QString>

#include <functional>

namespace corvane {

enum class MsgIcon { None, Question, Warning, Stop };

// Buttons are flags so a box can ask for several; they are always shown in
// the order OK, Yes, No, Cancel whatever order the caller lists them in.
enum MsgButton : int { MsgOk = 1, MsgYes = 2, MsgNo = 4, MsgCancel = 8 };

struct MessageRequest {
    QString caption;
    MsgIcon icon = MsgIcon::None;
    QString text;
    int buttons = MsgOk;
    MsgButton defaultButton = MsgOk;
};

// Shows a modal message box and returns the button pressed; Escape answers
// Cancel. With an answerer installed, the answerer is asked instead.
MsgButton ShowMessage(const QString &caption, MsgIcon icon, const QString &text,
                      int buttons = MsgOk, MsgButton defaultButton = MsgOk);

using MessageAnswerer = std::function<MsgButton(const MessageRequest &)>;

// Replaces the real boxes (tests, the command-line tool); an empty function
// restores them. Returns the previous answerer.
MessageAnswerer SetMessageAnswerer(MessageAnswerer answerer);

} // namespace corvane
