// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CodePage.h"

#include <optional>
#include <string>
#include <vector>

namespace corvane {

struct AppInfoBlock;
struct DbHeader;
struct WorkRecord;

// Enough of a file's texts to tell its code page by: the first records'
// texts, then the name, the field labels and the category names. The window
// and the command-line tool guess from the same texts, so that they agree.
class CodePageSample {
public:
    // Takes the texts of the first records only.
    void add(const WorkRecord &record);
    std::optional<CodePage> guess(const DbHeader &header, const AppInfoBlock &info) const;

private:
    std::vector<std::string> m_texts;
};

} // namespace corvane
