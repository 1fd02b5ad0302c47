// SPDX-License-Identifier: GPL-3.0-or-later
// A second program on a store, for the tests of what a killed one leaves:
//   hold FILE N   a store made with N records and kept, as a running Corvane
//                 keeps it
//   crash FILE N  the same; then, after a line on its input, a transaction
//                 that writes into the file itself and is never committed
//   adopt FILE    the file taken over and opened, cleaned up on signals
//   load FILE N   a new store loaded with N records with long notes, its
//                 keys owed, as the window's open leaves it until its rows
//                 are shown
// It says "ready" when it is where the test wants it and waits to be killed.

#include "platform/Cleanup.h"
#include "store/Work.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

int Fail(const char *what, const std::string &why)
{
    std::fprintf(stderr, "%s: %s\n", what, why.c_str());
    return 2;
}

void Say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

[[noreturn]] void WaitToBeKilled()
{
    for (;;)
        ::pause();
}

// Every page of the records changed, far more than the cache holds, so the
// changed pages go into the file before the commit, the pages they replace
// into the journal.
int SpillUncommitted(const char *fileName)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(fileName, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return Fail("open", sqlite3_errmsg(db));
    const char *sql =
        "PRAGMA synchronous = OFF; PRAGMA cache_size = 10; BEGIN IMMEDIATE; "
        "UPDATE work SET field1 = CAST('uncommitted' AS BLOB), notes = zeroblob(2000)";
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK)
        return Fail("write", message != nullptr ? message : "");
    Say("ready");
    WaitToBeKilled();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return Fail("usage", "hold|crash|load FILE N, or adopt FILE");
    const std::string mode = argv[1];
    corvane::Work work;
    work.setFileName(argv[2]);
    if (mode == "adopt") {
        corvane::InstallCleanupOnSignals();
        if (!work.adopt() || !work.open())
            return Fail("adopt", work.lastError().text);
        Say("ready");
        WaitToBeKilled();
    }
    if (mode == "load" && argc >= 4) {
        if (!work.create() || !work.open() || !work.setDurable(false))
            return Fail("create", work.lastError().text);
        work.setKeysAfterLoad(true);
        if (!work.beginBatch())
            return Fail("batch", work.lastError().text);
        corvane::WorkRecord record;
        record.notes.assign(4000, 'n');
        for (int i = std::atoi(argv[3]); i > 0; --i) {
            record.offset = i;
            if (!work.queueAdd(record))
                return Fail("add", work.lastError().text);
        }
        if (!work.endBatch() || !work.keysOwed())
            return Fail("load", work.lastError().text);
        Say("ready");
        WaitToBeKilled();
    }
    if (argc < 4 || (mode != "hold" && mode != "crash"))
        return Fail("usage", mode);
    if (!work.create() || !work.open())
        return Fail("create", work.lastError().text);
    const int records = std::atoi(argv[3]);
    for (int i = 0; i < records; ++i) {
        work.clearBuffer();
        work.buffer().offset = 10 * i;
        work.buffer().catNr = 98;
        work.buffer().field1 = "kept " + std::to_string(i);
        work.buffer().notes.assign(1000, 'n');
        if (!work.add())
            return Fail("add", work.lastError().text);
    }
    if (mode == "hold") {
        Say("ready");
        WaitToBeKilled();
    }
    Say("committed");
    char line[16];
    if (std::fgets(line, sizeof line, stdin) == nullptr)
        return Fail("input", "closed");
    return SpillUncommitted(argv[2]);
}
