// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace corvane {

// The order of every sorted list of database texts: unsigned Windows-1252
// codes (capitals before small letters), trailing blanks ignored. Callers
// sort stably, so equal texts keep their order.
int CompareText(std::string_view a, std::string_view b);

inline bool TextLess(std::string_view a, std::string_view b)
{
    return CompareText(a, b) < 0;
}

// The two halves of CompareText, for a sort that cuts each text once.
std::string_view WithoutTrailingBlanks(std::string_view text);
int CompareCutText(std::string_view a, std::string_view b); // both already cut

} // namespace corvane
