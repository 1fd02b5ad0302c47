// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ProgramSettings.h"
#include "store/Document.h"
#include "support/ModalWindow.h"
#include "support/RawDb.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::test {

// A document as the browser holds it: an open working store, the labels and
// a few named categories.
class RecordTest : public TempDirTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::int64_t addRecord(std::uint8_t catNr, const std::string &field1,
                           const std::string &field2 = {}, const std::string &notes = {});
    std::vector<WorkRecord> records(); // in storage order
    void resetRecords();               // a fresh, empty store
    // The buffer holds the record and it is the current one.
    void select(std::int64_t position);

    Document doc;
    ProgramSettings settings;
    ScriptedMessages messages;
};

} // namespace corvane::test
