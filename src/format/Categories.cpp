// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/Categories.h"

#include "format/TextOrder.h"

#include <algorithm>

namespace corvane {

// Lists the named categories of an AppInfo block by name; the comparison sees names alone, so
// equal names need the stable sort.
bool NamedCategoryLess(const NamedCategory &a, const NamedCategory &b)
{
    return TextLess(a.name, b.name);
}

std::vector<NamedCategory> SortedCategories(const AppInfoBlock &info)
{
    std::vector<NamedCategory> categories;
    // Code 2 stands for label slot 1 and code 16 for slot 15; slot 0 is left out.
    for (std::uint8_t code = 2; code <= 16; ++code) {
        if (!info.categoryFree(code - 1u))
            categories.push_back({info.categoryLabel(code - 1u), code});
    }
    std::stable_sort(categories.begin(), categories.end(), NamedCategoryLess);
    return categories;
}

} // namespace corvane
