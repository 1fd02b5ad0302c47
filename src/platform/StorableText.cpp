// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/StorableText.h"

#include "platform/AnsiCodec.h"

#include <QStringList>

#include <algorithm>
#include <map>

namespace corvane {

namespace {

// Calls visit(index, code point) for each character; a lone surrogate is a
// character of its own.
template <class Visit> void ForEachCharacter(const QString &text, Visit visit)
{
    // The index can move by two in one round: a valid pair is read as one code point, and the
    // inner ++i steps over its low half.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Kept before the low half is consumed, so the visitor gets the position of the
        // character's first unit.
        const qsizetype start = i;
        char32_t c = text.at(i).unicode();
        // The bounds test comes before the look at the next unit. A high surrogate at the end of
        // the text, or before anything but a low one, is passed on alone.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text.at(++i).unicode());
        if (!visit(start, c))
            return;
    }
}

bool IsControl(char32_t c)
{
    // C0, DEL and C1. Tab and line feed fall in here too, so IsStorable has to admit them before
    // it asks.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool IsLineBreak(char32_t c)
{
    // Wider than what a note accepts: vertical tab, form feed, carriage return and U+0085 count as
    // well. It serves the wording of a message, not the decision what is stored.
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || IsNoteLineBreak(c);
}

} // namespace

bool IsNoteLineBreak(char32_t c)
{
    return c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

bool IsStorable(char32_t c, TextKind kind)
{
    // Tested first, since a line feed would fail below as a control character.
    if (kind == TextKind::Note && (IsNoteLineBreak(c) || c == kLoneCarriageReturn))
        return true;
    // The handheld writes tabs into its texts, and every export carries them.
    if (c == u'\t')
        return true;
    // The codecs map bytes without a character to C1 controls or to lone
    // surrogates; neither is a character to enter.
    return !IsControl(c) && IsAnsiCharacter(c);
}

std::optional<Unstorable> FirstAddedUnstorable(const QString &text, const QString &before,
                                               TextKind kind)
{
    // An allowance per unstorable character. If before holds U+0081 once and text twice, the first
    // is paid for here and the second is reported with its index.
    std::map<char32_t, qsizetype> held;
    ForEachCharacter(before, [&](qsizetype, char32_t c) {
        if (!IsStorable(c, kind))
            ++held[c];
        return true;
    });
    std::optional<Unstorable> added;
    ForEachCharacter(text, [&](qsizetype index, char32_t c) {
        if (IsStorable(c, kind))
            return true;
        const auto it = held.find(c);
        if (it != held.end() && it->second > 0) {
            --it->second;
            return true;
        }
        added = Unstorable{index, c};
        return false;
    });
    return added;
}

KeptInput KeepStorable(const QString &input, const QString &replaced, TextKind kind)
{
    std::map<char32_t, qsizetype> held;
    ForEachCharacter(replaced, [&](qsizetype, char32_t c) {
        if (!IsStorable(c, kind))
            ++held[c];
        return true;
    });
    KeptInput kept;
    kept.text.reserve(input.size());
    ForEachCharacter(input, [&](qsizetype index, char32_t c) {
        const auto it = held.find(c);
        // Storable characters pass without using up the allowance. Once it is spent the count goes
        // below zero, which still refuses.
        if (IsStorable(c, kind) || (it != held.end() && it->second-- > 0)) {
            // A code point above U+FFFF takes two UTF-16 units, and both must be copied.
            kept.text.append(input.mid(index, c > 0xFFFF ? 2 : 1));
        } else if (std::find(kept.leftOut.begin(), kept.leftOut.end(), c) == kept.leftOut.end()) {
            kept.leftOut.push_back(c);
        }
        return true;
    });
    return kept;
}

QString CharacterName(char32_t c)
{
    QString what =
        QStringLiteral("a character %1 does not have").arg(CodePageTitle(DatabaseCodePage()));
    // The order matters: a line feed is a control character too, and gets the more telling name.
    if (IsLineBreak(c))
        what = QStringLiteral("a line break");
    else if (IsControl(c))
        what = QStringLiteral("a control character");
    else if (QChar::category(c) == QChar::Other_Format)
        what = QStringLiteral("an invisible formatting character");
    // Padded to at least four digits: 0x9 gives 0009, while 1F600 keeps its five.
    const QString code = QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
    return QStringLiteral("U+%1 (%2)").arg(code, what);
}

QString LeftOutMessage(const std::vector<char32_t> &leftOut)
{
    // A few are named; a long paste of foreign text need not list them all.
    constexpr std::size_t kNamed = 4;
    QStringList names;
    for (std::size_t i = 0; i < leftOut.size() && i < kNamed; ++i) {
        const char32_t c = leftOut[i];
        // Characters that would show nothing between the quotes are given by name alone.
        const bool visible =
            QChar::isPrint(c) && QChar::category(c) != QChar::Other_Format && !QChar::isSpace(c);
        const QString name = CharacterName(c);
        names << (visible ? QStringLiteral("\u201C%1\u201D %2").arg(QString::fromUcs4(&c, 1), name)
                          : name);
    }
    QString list = names.join(QStringLiteral(", "));
    // With six left out, four are named and "and 2 more" follows.
    if (leftOut.size() > kNamed)
        list += QStringLiteral(" and %1 more").arg(leftOut.size() - kNamed);
    return QStringLiteral("Left out, as the database cannot store %1: %2")
        .arg(leftOut.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"), list);
}

} // namespace corvane
