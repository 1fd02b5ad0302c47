// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "listfile/PdbFile.h"
#include "store/Document.h"
#include "support/TestPdb.h"
#include "support/TestSupport.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Readable failure output for message texts.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace corvane::test {

std::string ReadBytes(const QString &path);
QString WriteBytes(const QString &path, const std::string &bytes);
// Names in the folder other than the given ones (left-over temporary files).
QStringList OtherFiles(const QString &folder, const QStringList &known);

// A document with an open, empty working store in the test's folder, and
// the message boxes and file dialogs scripted.
class PdbTest : public TempDirTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void resetStore(); // a fresh, empty store
    bool importFile(const QString &path);
    bool newDatabase(const std::string &name = "New database");
    void addRecord(std::uint8_t category, const std::string &field1, const std::string &field2,
                   const std::string &notes);
    std::vector<WorkRecord> records(); // in storage order
    std::int64_t recordCount();

    Document doc;
    ScriptedMessages messages;
    ScriptedFileDialogs dialogs;
};

} // namespace corvane::test
