// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace corvane {

// The last save (or open) of the document and its last change that the undo
// history cannot take back, stamped on one clock, so that the history can
// tell which came last: its steps lead back to the saved state only where no
// such change came after the save.
struct EditMarks {
    std::uint64_t clock = 0;
    std::uint64_t saved = 0;
    std::uint64_t lasting = 0;

    bool operator==(const EditMarks &) const = default;
};

} // namespace corvane
