// SPDX-License-Identifier: GPL-3.0-or-later
#include "rows/NoteText.h"

#include "platform/AnsiCodec.h"

namespace corvane {

// Converts notes between the stored form, the display form and the text box's text. NotesToDisplay
// and DisplayToEditor are the two steps towards the box, EditorToDisplay and NotesToStore the two
// steps back, each taking what the one before gives. Only the steps to and from the box change the
// character encoding.
std::string NotesToDisplay(std::string_view stored)
{
    std::string display;
    display.reserve(stored.size() + stored.size() / 8);
    for (const char c : stored) {
        if (c == '\n')
            display.push_back('\r');
        display.push_back(c);
    }
    return display;
}

std::string NotesToStore(std::string_view display)
{
    std::string stored;
    stored.reserve(display.size());
    for (std::size_t i = 0; i < display.size(); ++i) {
        // Only the carriage return next to the line feed goes: CR CR LF becomes CR LF, which
        // undoes what NotesToDisplay made of a stored CR LF.
        if (display[i] == '\r' && i + 1 < display.size() && display[i + 1] == '\n')
            continue;
        stored.push_back(display[i]);
    }
    return stored;
}

QString DisplayToEditor(std::string_view display)
{
    QString text;
    text.reserve(qsizetype(display.size()));
    std::size_t start = 0;
    // Decodes the run of text since the last break; the breaks themselves are added as characters
    // of the box.
    auto flush = [&](std::size_t end) {
        text += FromAnsi(std::string(display.substr(start, end - start)));
    };
    for (std::size_t i = 0; i < display.size(); ++i) {
        if (display[i] != '\r')
            continue;
        flush(i);
        if (i + 1 < display.size() && display[i + 1] == '\n') {
            text += QLatin1Char('\n');
            ++i;
        } else {
            text += QChar(kLoneCarriageReturn);
        }
        start = i + 1;
    }
    flush(display.size());
    return text;
}

bool EditorToDisplay(const QString &text, std::string *display)
{
    std::string result;
    result.reserve(std::size_t(text.size()) + std::size_t(text.size()) / 8);
    qsizetype start = 0;
    auto flush = [&](qsizetype end) {
        std::string bytes;
        if (!ToAnsi(text.mid(start, end - start), &bytes))
            return false;
        result += bytes;
        return true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool lineBreak = IsNoteLineBreak(c.unicode());
        if (!lineBreak && c != QChar(kLoneCarriageReturn))
            continue;
        if (!flush(i))
            return false;
        result += lineBreak ? "\r\n" : "\r";
        start = i + 1;
    }
    // The last run has no break after it. The caller's string is set only after this succeeds, so
    // a failure leaves it as it was.
    if (!flush(text.size()))
        return false;
    *display = std::move(result);
    return true;
}

} // namespace corvane
