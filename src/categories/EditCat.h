#pragma once

#include <string>

class QWidget;

namespace corvane {

struct DocumentState;
struct ProgramSettings;

// Asks for a category name, given the current one. Sets ResponseCode to 1
// when confirmed with OK (which sets Modified), to 2 otherwise, and returns
// the field's text blank-padded to 16 characters.
std::string EditCat(DocumentState &doc, const ProgramSettings &settings, const std::string &name,
                    QWidget *parent = nullptr);

} // namespace corvane
