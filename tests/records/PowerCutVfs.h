// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace corvane::test {

// An SQLite VFS of the tests over the system's own ("unix"): while it is the
// default, it records every write, truncate, sync and delete of a store
// file and its journal, and what the session says it finished. Replayed, a
// log cut at any point gives the files as a power cut would leave them.
class PowerCutVfs {
public:
    enum class File { Store, Journal };
    struct Op {
        enum Kind { Write, Truncate, Sync, Create, Delete, Done } kind = Write;
        File file = File::Store;
        std::int64_t offset = 0; // of a write; the size of a truncate
        std::string bytes;       // of a write
        bool syncFolder = false; // of a delete: the folder synced after it
        int state = 0;           // of Done: the state the session reached
    };
    struct Files {
        std::string store;
        bool journal = false;
        std::string journalBytes;
    };

    // Made the default VFS until destroyed; records files whose names end in
    // storeName (and "-journal").
    explicit PowerCutVfs(const std::string &storeName);
    ~PowerCutVfs();
    PowerCutVfs(const PowerCutVfs &) = delete;
    PowerCutVfs &operator=(const PowerCutVfs &) = delete;

    // An operation of the session returned, leaving it in that state.
    void done(int state);
    const std::vector<Op> &log() const { return m_log; }

    // The files after a cut before op `cut`: what a sync of the file (and,
    // for the folder, a sync of the new journal or a delete that synced the
    // folder) put on the disk stays; of what came after, writes are lost,
    // kept, or kept in part (512-byte sectors), each as rng draws, and the
    // folder keeps a prefix of its changes.
    static Files replay(const std::vector<Op> &log, std::size_t cut, std::mt19937 &rng);

    void record(Op op);
    bool recorded(const char *name, File *file) const;

private:
    std::string m_storeName;
    std::vector<Op> m_log;
};

} // namespace corvane::test
