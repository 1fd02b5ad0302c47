// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// Which characters a text of the database can hold as an entry control
// shows it: printable characters of the database's code page and the tab,
// and in a note its line breaks. The store ends a text at its first NUL,
// and a line break in a one-line text breaks the exchange formats.
enum class TextKind {
    OneLine, // name, labels, category names, Field 1, Field 2
    Note,    // a note as the notes box holds it
};

// A stored lone carriage return, as the notes box shows it.
inline constexpr char16_t kLoneCarriageReturn = u'\u240D';

// The notes box's line breaks: each is one stored line feed.
bool IsNoteLineBreak(char32_t c);

// True when a text of that kind holds the character as the control shows it.
bool IsStorable(char32_t c, TextKind kind);

struct Unstorable {
    qsizetype index; // in UTF-16 units
    char32_t code;
};

// The first character of text that a text of that kind cannot hold and
// that occurs in it more often than in before: what a change from before
// added. A text read from a file may hold such characters; they stay.
std::optional<Unstorable> FirstAddedUnstorable(const QString &text, const QString &before,
                                               TextKind kind);

// An input as a text of that kind keeps it in place of replaced: without
// the characters it cannot hold, except as many of each as replaced held,
// so that moving or retyping such a character read from the file stays
// possible.
struct KeptInput {
    QString text;
    std::vector<char32_t> leftOut; // each character once, in the input's order
};
KeptInput KeepStorable(const QString &input, const QString &replaced, TextKind kind);

// "U+200B (an invisible formatting character)", for a message.
QString CharacterName(char32_t c);

// What an entry control says about the characters an input left out.
QString LeftOutMessage(const std::vector<char32_t> &leftOut);

} // namespace corvane
