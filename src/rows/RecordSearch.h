// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CodePage.h"

#include <QString>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvane {

struct BrowseRow;
class Work;
struct WorkRecord;

// The texts of every record, folded for a search that ignores case, so that
// a search is a search in memory instead of a pass over the store. A record
// holds a text when one of its fields or its note contains it as
// QString::contains(text, Qt::CaseInsensitive) finds it in the shown text.
// In a single-byte code page the folded texts are bytes, each folded to the
// first byte of its folded character; in a double-byte one, where a byte
// alone may be half a character, they are the shown texts folded.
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

    // Reads the records again when the store changed since they were read.
    // False when the store failed; the search then holds nothing.
    bool refresh(Work &work);
    void clear();

    // A record that the caller has just stored (or, without one, deleted)
    // and that is the only change since the last refresh, taken in without
    // reading every record again.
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

private:
    void keep(std::int64_t position, const WorkRecord &record);

    struct Slice {
        std::size_t offset;
        std::size_t size;
        std::uint8_t catNr;
    };
    bool sliceHolds(const Slice &slice, const Needle &needle) const;
    std::string m_texts;  // each record's folded field 1, NUL, field 2, NUL, note
    QString m_shownTexts; // the same in a double-byte code page, in UTF-16 units
    CodePage m_page = CodePage::Windows1252;
    std::unordered_map<std::int64_t, Slice> m_records;
    const Work *m_work = nullptr;
    std::uint64_t m_changes = 0;
    bool m_valid = false;
};

} // namespace corvane
