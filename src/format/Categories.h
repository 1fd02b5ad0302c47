// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "format/PdbFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

// A named category: the label's text and the code its records carry.
struct NamedCategory {
    std::string name;
    std::uint8_t code = 0; // 2 to 16, or a list's own entries
};

bool NamedCategoryLess(const NamedCategory &a, const NamedCategory &b);

// The named categories of the AppInfo block (free slots left out), sorted
// by name in the text order; equal names keep the order of their codes.
std::vector<NamedCategory> SortedCategories(const AppInfoBlock &info);

} // namespace corvane
