// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CodePage.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

struct WorkRecord;

// One printed record. Read from the store, it keeps the database's bytes
// and its code page, and its texts are decoded only as the layout reaches
// it: the notes of the largest list then take half the memory they would
// as texts, for the whole print.
class PrintRecord {
public:
    PrintRecord() = default;
    // The texts as they are.
    PrintRecord(const QString &field1, const QString &field2, const QString &notes);
    // The bytes, which decode as the code page gives.
    PrintRecord(const WorkRecord &record, CodePage page);

    QString field1() const;
    QString field2() const;
    QString notes() const; // line feeds between its lines
    bool hasNotes() const { return m_notes < m_bytes.size(); }

private:
    QString decoded(std::size_t from, std::size_t to) const;

    // The three texts one after the other: one block for each record.
    std::string m_bytes;
    std::uint32_t m_field2 = 0; // where it starts
    std::uint32_t m_notes = 0;
    std::optional<CodePage> m_page; // none: UTF-16 units
};

} // namespace corvane
