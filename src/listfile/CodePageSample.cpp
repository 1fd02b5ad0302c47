// SPDX-License-Identifier: GPL-3.0-or-later
#include "listfile/CodePageSample.h"

#include "format/PdbFormat.h"
#include "platform/CodePageGuess.h"
#include "store/WorkRecord.h"

namespace corvane {

namespace {

// Collects record texts up to a limit, then guesses the code page from them together with the
// database's own name and labels.
constexpr std::size_t kRecords = 500;

} // namespace

void CodePageSample::add(const WorkRecord &record)
{
    // Three texts go in per record, so 1500 strings mean 500 records.
    if (m_texts.size() >= 3 * kRecords)
        return;
    m_texts.push_back(record.field1);
    m_texts.push_back(record.field2);
    m_texts.push_back(record.notes);
}

std::optional<CodePage> CodePageSample::guess(const DbHeader &header,
                                              const AppInfoBlock &info) const
{
    // Works on a copy, so a repeated guess does not pile up the names.
    std::vector<std::string> texts = m_texts;
    texts.push_back(DatabaseName(header));
    texts.push_back(info.fieldLabel1());
    texts.push_back(info.fieldLabel2());
    for (std::size_t k = 1; k < kCategoryCount; ++k)
        texts.push_back(info.categoryLabel(k));
    return GuessCodePage(texts);
}

} // namespace corvane
