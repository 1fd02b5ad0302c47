// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "categories/CategoryChange.h"

#include <cstdint>
#include <vector>

class QWidget;

namespace corvane {

class Document;
struct ProgramSettings;

// The category editor, its top-left corner at x, y dialog units of the
// parent's client area. Returns the given result, or 98 when it deleted a
// category (whose records are then Unfiled). changes, when given, receives
// what was added, renamed and deleted, in order.
std::uint8_t CatList(Document &doc, const ProgramSettings &settings, std::uint8_t result, int x,
                     int y, QWidget *parent = nullptr,
                     std::vector<CategoryChange> *changes = nullptr);

} // namespace corvane
