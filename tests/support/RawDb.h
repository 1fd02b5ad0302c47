// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>

namespace corvane::test {

// A connection of another station to a store file, beside the Work under test.
class RawDb {
public:
    explicit RawDb(const std::string &name)
    {
        sqlite3_open_v2(name.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    ~RawDb() { sqlite3_close_v2(m_db); }
    RawDb(const RawDb &) = delete;
    RawDb &operator=(const RawDb &) = delete;

    // Runs statements; returns the SQLite result, with the message kept.
    int exec(const std::string &sql)
    {
        char *message = nullptr;
        const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message);
        m_message = message != nullptr ? message : "";
        sqlite3_free(message);
        return rc;
    }
    const std::string &message() const { return m_message; }

    // Makes every later statement of that kind ("INSERT", "UPDATE",
    // "DELETE") on the records fail, as a real write failure of the store.
    void refuse(const std::string &what)
    {
        EXPECT_EQ(exec("CREATE TRIGGER refuse_" + what + " BEFORE " + what +
                       " ON work BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                  SQLITE_OK)
            << m_message;
    }
    void allow(const std::string &what)
    {
        EXPECT_EQ(exec("DROP TRIGGER refuse_" + what), SQLITE_OK) << m_message;
    }

private:
    sqlite3 *m_db = nullptr;
    std::string m_message;
};

} // namespace corvane::test
