// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

// One confirmed add, rename or delete of the category editor, as much of it
// as carrying it out again or backwards needs.
struct CategoryChange {
    enum class Kind { Add, Rename, Delete };
    Kind kind = Kind::Add;
    std::uint8_t code = 0;             // 2 to 16
    std::string before;                // the label's text before; empty for an add
    std::string after;                 // and after; empty for a delete
    std::vector<std::int64_t> moved{}; // a delete: the records it moved to Unfiled
};

} // namespace corvane
