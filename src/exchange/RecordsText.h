// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/TextOut.h"
#include "format/PdbFormat.h"
#include "store/Work.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace corvane {

// The category a record of this code is filed under: "Unfiled" for 98 and
// 0, else the label without trailing blanks, or NamelessCategory of its slot
// when that is empty.
std::string CategoryName(const AppInfoBlock &info, std::uint8_t code);
// "(category k)": the name export and import use for slot k (1 to 15) when
// that slot has no label, so that its records keep their slot.
std::string NamelessCategory(std::size_t slot);
// The slot k of a NamelessCategory name, else 0.
std::size_t NamelessCategorySlot(const std::string &name);

enum class TextFormat { Csv, Json };

// The records of a database as text, the way corvane-cli export and the
// window's Export write them: CSV (RFC 4180, UTF-8, a header row of
// "Category", the two labels and "Note") or JSON with the header and the
// AppInfo values, whose records carry their category code as well as the
// file's category index, so that a record without a category (code 0) is
// told from one in Unfiled. With a sink the text goes out in pieces as it grows;
// without one all of it stays in text().
class RecordsText {
public:
    using Sink = std::function<void(const char *data, std::size_t size)>;
    explicit RecordsText(TextFormat format, Sink sink = {});

    void start(const DbHeader &header, const AppInfoBlock &info, std::uint32_t expectedBytes);
    void record(const WorkRecord &record);
    void finish();
    const TextBuffer &text() const { return m_out; }

private:
    void giveOut();

    TextFormat m_format;
    Sink m_sink;
    TextBuffer m_out;
    bool m_first = true;
    // What each record of a category code begins with, written once: its
    // category as a CSV field and a comma, or the JSON object's first members
    // up to the first field's value.
    std::array<std::string, 256> m_leads;
};

} // namespace corvane
