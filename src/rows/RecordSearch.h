// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CodePage.h"

#include <QString>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace corvane {

struct BrowseRow;
class Work;
struct WorkRecord;

// The search of the browser's find: whether a record holds a text in one
// of its fields or its note, as QString::contains(text, Qt::CaseInsensitive)
// finds it in the shown text. The texts are read from the store as each
// search goes, never kept: only which records hold the texts searched last,
// so that a text that grows as the user types looks only at the records
// that held it before, and the next match of the same text costs no read.
// In a single-byte code page the stored bytes are compared folded, each to
// the first byte of its folded character; in a double-byte one, where a
// byte alone may be half a character, the shown texts folded.
class RecordSearch {
public:
    // The text as folded bytes or folded text, for the database's code page
    // of the time; `possible` is false when no stored text can hold it (a
    // character that no byte folds to).
    struct Needle {
        std::string folded;
        QString foldedText;
        CodePage page = CodePage::Windows1252;
        bool possible = false;
    };
    static Needle Prepare(const QString &text);
    // Whether every record that holds `longer` holds `shorter` too.
    static bool Within(const Needle &shorter, const Needle &longer);

    // Takes the store to search; what was found before the store changed
    // is forgotten. False when the store is not open; the search then holds
    // nothing.
    bool refresh(Work &work);
    void clear();
    // Whether a read of the store failed during the last search: its answer
    // is then no answer.
    bool failed() const { return m_failed; }

    // A record that the caller has just stored (or, without one, deleted)
    // and that is the only change since the last refresh, taken in without
    // forgetting what was found.
    void follow(const Work &work, std::int64_t position, const WorkRecord *record);

    bool holds(std::int64_t position, const Needle &needle) const;
    // The next of the rows whose record holds the text, from the one after
    // `current` on (from `current` itself when fromCurrent; from the first
    // or last when current is -1), round past the end; -1 when none does.
    // `wrapped` tells that the row was found only by going round.
    struct Match {
        int row = -1;
        bool wrapped = false;
    };
    Match nextRow(const std::vector<BrowseRow> &rows, int current, bool fromCurrent, bool forward,
                  const Needle &needle) const;

    // Whether a record of another category than `shown` holds the text;
    // never for the filter that shows every record.
    bool heldOutside(std::uint8_t shown, const Needle &needle) const;

    // How many searches of the rows have been made, to show which ran.
    std::uint64_t searches() const { return m_searches; }

private:
    // The records that hold one text, in storage order, with their categories.
    struct Answer {
        Needle needle;
        std::vector<std::pair<std::int64_t, std::uint8_t>> records;
    };
    bool usable(const Needle &needle) const;
    const Answer *answerFor(const Needle &needle, bool build) const;
    const Answer *keep(Answer answer) const;

    Work *m_work = nullptr;
    CodePage m_page = CodePage::Windows1252;
    mutable std::uint64_t m_changes = 0;
    bool m_valid = false;
    // A cache of what the last searches found, dropped with any change.
    mutable std::vector<Answer> m_answers; // the newest last
    mutable bool m_failed = false;
    mutable std::uint64_t m_searches = 0;
};

} // namespace corvane
