#pragma once

#include "store/DocumentState.h"
#include "support/ModalWindow.h"
#include "support/TestSupport.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::test {

// Plain SQL on the store's file from a second connection: how a test makes
// the store refuse a write for real (a trigger) or changes a record as
// another station would.
class OtherConnection {
public:
    explicit OtherConnection(const std::string &fileName);
    ~OtherConnection();
    OtherConnection(const OtherConnection &) = delete;
    OtherConnection &operator=(const OtherConnection &) = delete;

    void exec(const std::string &sql);
    // Every later INSERT, UPDATE or DELETE on the records fails.
    void refuse(const char *what) { exec(std::string("CREATE TRIGGER refuse_") + what +
                                         " BEFORE " + what + " ON work BEGIN SELECT RAISE(ABORT, "
                                         "'refused'); END"); }
    void allow(const char *what) { exec(std::string("DROP TRIGGER refuse_") + what); }

private:
    sqlite3 *m_db = nullptr;
};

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

    DocumentState doc;
    ScriptedMessages messages;
};

} // namespace corvane::test
