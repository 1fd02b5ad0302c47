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

} // namespace corvane
