#pragma once

#include <cstdint>

class QWidget;

namespace corvane {

struct DocumentState;
struct ProgramSettings;

// The category editor, its top-left corner at x, y dialog units of the
// parent's client area. Returns the given result, or 98 when it deleted a
// category (whose records are then Unfiled).
std::uint8_t CatList(DocumentState &doc, const ProgramSettings &settings, std::uint8_t result,
                     int x, int y, QWidget *parent = nullptr);

} // namespace corvane
