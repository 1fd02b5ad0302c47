// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/CurrentRecord.h"
#include "store/InsertQueue.h"
#include "store/StoreError.h"
#include "store/StoreErrors.h"
#include "store/WorkBatch.h"
#include "store/WorkDiskFile.h"
#include "store/WorkRecord.h"
#include "store/WorkStatements.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace corvane {

// A key position in WOR:OFFSET_KEY: the key value and the record position.
struct KeyPosition {
    std::int32_t offset = 0;
    std::int64_t position = 0;
};

// The rest of the document beside the records, as the caller's bytes: the
// store keeps them as they are given and knows nothing of their layout.
struct KeptDocument {
    std::string header;   // the header image
    std::string appInfo;  // the AppInfo image
    std::string fileName; // the PDB file's name
    std::string codePage; // the name of its texts' code page; empty where none was kept

    bool operator==(const KeptDocument &) const = default;
};

// What a working file left behind by an earlier run holds.
struct LeftStore {
    enum class State {
        Absent,  // no file of that name
        Held,    // a running store holds it (another Corvane's, or this one's)
        NotOurs, // not a store of ours
        Damaged, // made by a store of ours, but it does not read back whole
        Store,   // a store of ours holding `records` records
    };
    State state = State::Absent;
    std::int64_t records = 0;
};

// The working store "Work" on an SQLite file. Every operation returns true
// on success; on failure lastError() tells why.
//
// Every read (next, reget) watches the record it reads: there is no separate
// watch operation. update() fails with kErrChangedElsewhere when another
// connection has changed the record since it was read or last written here.
class Work {
public:
    Work();
    ~Work();
    Work(const Work &) = delete;
    Work &operator=(const Work &) = delete;

    // kInMemoryName keeps the store in memory only, empty at each open and
    // gone at its close: for runs that need no file (the fuzzers).
    static constexpr const char *kInMemoryName = WorkDiskFile::kInMemoryName;
    void setFileName(const std::string &fileName) { m_fileName = fileName; }
    bool inMemory() const { return m_fileName == kInMemoryName; }
    const std::string &fileName() const { return m_fileName; }

    // An empty file, replacing one of that name unless another store holds
    // it; the new file stays locked until remove().
    bool create();
    // What a file of this name left behind holds, the records as the next
    // open would give them. Changes nothing: a journal is not played back
    // (a copy of the file is opened where one must be) and no lock outlasts
    // the call.
    LeftStore probeLeft() const;
    // Takes the file left behind over as create() would make a new one, but
    // with its records and its journal, which the next open plays back.
    // Refused while another store holds it.
    bool adopt();
    // Renames a damaged file left behind (and its journal) beside it, to
    // the file name and ".damaged-", the local date and time (YYYYMMDD-HHMMSS)
    // and, where a file of that name exists, "-2", "-3", ...: never over
    // another file. *keptName is the new name. Refused while another store
    // holds the file; the store must be closed.
    bool keepAside(std::string *keptName);
    // Into this store, open and without records: in one batch, every record
    // of the store file fileName that reads back whole, in its storage
    // order, and its kept document where that reads back whole. Reads a
    // copy of the file and its journal, never the file itself.
    bool salvage(const std::string &fileName, std::int64_t *records);
    bool open(); // read and write, shared
    bool close();
    bool isOpen() const { return m_file.db() != nullptr; }
    // Whether each commit waits until it is on the disk, so that a power cut
    // keeps it: on until turned off. Off only while everything the store
    // holds is also in a file on disk (a file being loaded); turned on again,
    // the next commit puts everything before it on the disk as well. Not in
    // a batch; kept over a close and the next open, and on again with the
    // next create or adopt.
    bool setDurable(bool durable);
    bool rebuildKeys();                         // from the records
    bool sendOption(const std::string &option); // "Recover=10": the next open waits 10 s for a lock
    bool remove();                              // deletes the file; the store must be closed

    bool beginBatch();
    bool endBatch();
    bool inBatch() const;
    void rollback(); // drops whatever a batch holds pending; keeps lastError()

    bool add(); // the buffer as a new record; it becomes the current record
    // The buffer as the record at a position that a delete freed, so that
    // the record takes its old place in storage order and whatever names it
    // by its position finds it again; it becomes the current record. Fails
    // with kErrNotFreed where the position holds a record or was never
    // handed out.
    bool restore(std::int64_t position);
    // Many new records, as add() would give them, but inserted in groups;
    // inside a batch on an empty store the keys are built once, at the end.
    // Queued records go in when a group is full, at finishQueue() and before
    // any other operation (which fails if they cannot); rollback() drops
    // them. The last one becomes the current record.
    bool queueAdd(const WorkRecord &record);
    bool finishQueue();
    // For the next batch that loads an empty store through queueAdd(): its
    // end leaves the keys and the commit owed, so that what the load read
    // can be shown before they are built. Until they are paid nothing
    // outside this connection sees the records (a crash leaves the store as
    // it was before the load), and every operation but count(),
    // keepDocument() and setDurable() pays them first; close() too.
    void setKeysAfterLoad(bool later) { m_keysAfterLoad = later; }
    bool keysOwed() const { return m_keysOwed; }
    // Builds the owed keys and commits the load; where that fails, the load
    // is rolled back whole.
    bool payOwedKeys();
    bool update(); // the buffer over the current record
    bool erase();  // deletes the current record
    bool count(std::int64_t *records);

    // The one kept document, replaced by each keep; in a batch it is kept
    // or dropped with the batch. readDocument fails with kErrNoDocument
    // where none was kept (a store made before stores kept one included).
    bool keepDocument(const KeptDocument &document);
    bool readDocument(KeptDocument *document);

    bool setStorageOrder();     // read from the start in storage order
    bool setOffsetKeyOrder();   // read from the start in WOR:OFFSET_KEY order
    bool setCategoryKeyOrder(); // WOR:CAT_KEY from the buffer's WOR:CATNR on
    bool next();                // false with kErrEndOfFile at the end, buffer unchanged

    std::int64_t position() const { return m_current.position; } // 0 without a current record
    bool reget(std::int64_t position);
    KeyPosition keyPosition() const;
    bool reget(const KeyPosition &key);

    // One pass over the records of a category (kAllCategories: every record)
    // in storage order, for lists that need the two fields only; the texts
    // are valid during the call. Leaves the buffer and the current record.
    static constexpr std::uint8_t kAllCategories = 0;
    using RowVisitor = std::function<void(std::int64_t position, std::uint8_t catNr,
                                          std::string_view field1, std::string_view field2)>;
    bool readRows(std::uint8_t catNr, const RowVisitor &visit);

    // One pass over every record, in the order setStorageOrder() or
    // setOffsetKeyOrder() and next() give, without a seek per record; the
    // record is valid during the call. No other connection can commit during
    // the pass. Leaves the buffer and the current record. The visitor must
    // not use this store.
    enum class ReadOrder { Storage, OffsetKey };
    using RecordVisitor = std::function<void(std::int64_t position, const WorkRecord &record)>;
    bool readRecords(ReadOrder order, const RecordVisitor &visit);

    // The texts of records, cut to their fields' capacities and valid during
    // the call, without a copy: of every record in storage order in one pass
    // (which, like readRecords, no other connection can commit into), or of
    // the one at a position (false with kErrRecordNotFound where none is).
    // Both leave the buffer and the current record.
    using TextVisitor =
        std::function<void(std::int64_t position, std::uint8_t catNr, std::string_view field1,
                           std::string_view field2, std::string_view notes)>;
    bool readTexts(const TextVisitor &visit);
    bool readTextsAt(std::int64_t position, const TextVisitor &visit);

    // Goes up with every call that may change the records, so that what was
    // read from them can tell that it is out of date.
    std::uint64_t changes() const { return m_changes; }

    const StoreError &lastError() const { return m_errors.last(); }
    void clearBuffer();
    WorkRecord &buffer() { return m_buffer; }
    const WorkRecord &buffer() const { return m_buffer; }

private:
    enum class Order { None, Storage, OffsetKey, CategoryKey };

    bool fail(int number) { return m_errors.fail(number); }
    bool requireOpen();      // and the queue finished, the owed keys paid
    bool requireOpenOwing(); // the queue finished, the owed keys left owed
    bool readOne(sqlite3_stmt *stmt, bool *found);
    void closeDb();

    // Each part is made with references to those declared above it.
    std::string m_fileName = "arbeit.tps";
    StoreErrors m_errors{m_fileName};
    WorkDiskFile m_file{m_fileName, m_errors};
    WorkStatements m_statements{m_file, m_errors};
    CurrentRecord m_current;
    WorkBatch m_batch{m_file, m_errors, m_statements, m_current};
    InsertQueue m_queue{m_file, m_errors, m_statements, m_current};
    WorkRecord m_buffer;
    std::uint64_t m_changes = 0;
    bool m_keysAfterLoad = false;
    bool m_keysOwed = false;
    std::optional<bool> m_durableOwed; // set while the keys are owed
    Order m_order = Order::None;
    std::int64_t m_scanKey = 0; // key value of the record read last in m_order
    std::int64_t m_scanPosition = 0;
};

} // namespace corvane
