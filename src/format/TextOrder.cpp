// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/TextOrder.h"

#include <algorithm>
#include <cstring>

namespace corvane {

// Orders texts by unsigned bytes in two steps, cutting trailing blanks and then comparing what is
// left.
std::string_view WithoutTrailingBlanks(std::string_view text)
{
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

int CompareCutText(std::string_view a, std::string_view b)
{
    // memcmp compares as unsigned char, which is the order wanted.
    const std::size_t common = std::min(a.size(), b.size());
    // An all-blank text is cut to a view with a null pointer, which memcmp must not get even for
    // zero bytes.
    const int head = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    if (head != 0)
        return head < 0 ? -1 : 1;
    // On equal heads the shorter text comes first, "Ab" before "Abc".
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int CompareText(std::string_view a, std::string_view b)
{
    return CompareCutText(WithoutTrailingBlanks(a), WithoutTrailingBlanks(b));
}

} // namespace corvane
