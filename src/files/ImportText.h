// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QWidget;

namespace corvane {

class Document;

// File > Import...: asks for a CSV or JSON file and reads it with the same
// reader and the same refusals as corvane-cli import (JSON when the file
// begins with "{"). Returns what fills the new database (names, labels,
// categories and, under a progress window that can cancel, the records), or
// nothing when the user gave up or the file was refused (with its message).
std::function<bool(Document &)> PrepareCsvImport(QWidget *parent = nullptr);

} // namespace corvane
