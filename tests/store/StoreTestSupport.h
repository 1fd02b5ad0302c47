// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Work.h"
#include "support/RawDb.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace corvane::test {

inline std::int64_t AddRecord(Work &work, std::int32_t offset, std::uint8_t catNr,
                              const std::string &field1 = {})
{
    work.clearBuffer();
    work.buffer().offset = offset;
    work.buffer().recSize = offset / 2;
    work.buffer().catNr = catNr;
    work.buffer().field1 = field1;
    work.buffer().field2 = "second " + field1;
    work.buffer().notes = "note of " + field1;
    EXPECT_TRUE(work.add()) << work.lastError().text;
    return work.position();
}

// Reads on until the end; the positions in the order read. A read order that
// never ends stops at the count of records.
inline std::vector<std::int64_t> ReadPositions(Work &work)
{
    std::int64_t records = 0;
    EXPECT_TRUE(work.count(&records));
    std::vector<std::int64_t> positions;
    while (static_cast<std::int64_t>(positions.size()) <= records && work.next())
        positions.push_back(work.position());
    EXPECT_EQ(work.lastError().number, kErrEndOfFile) << work.lastError().text;
    return positions;
}

inline std::int64_t CountOf(Work &work)
{
    std::int64_t records = -1;
    EXPECT_TRUE(work.count(&records)) << work.lastError().text;
    return records;
}

// A store made and opened in a folder of its own for each test.
class OpenWorkTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        ASSERT_TRUE(m_work.create()) << m_work.lastError().text;
        ASSERT_TRUE(m_work.open()) << m_work.lastError().text;
    }

    void reopen()
    {
        ASSERT_TRUE(m_work.close());
        ASSERT_TRUE(m_work.open()) << m_work.lastError().text;
    }

    Work m_work;
};

} // namespace corvane::test
