// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

class QWidget;

namespace corvane {

class Document;
struct ProgramSettings;

// Asks for a category name, given the current one. When confirmed with OK
// (which sets Modified) returns the field's text blank-padded to 16
// characters, otherwise nothing.
std::optional<std::string> EditCat(Document &doc, const ProgramSettings &settings,
                                   const std::string &name, QWidget *parent = nullptr);

} // namespace corvane
