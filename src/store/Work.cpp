// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Work.h"

#include "store/LeftStoreProbe.h"
#include "store/RecordColumns.h"
#include "store/Statement.h"
#include "store/Step.h"
#include "store/StoreSalvage.h"
#include "store/WorkLayout.h"

#include "format/PdbFormat.h"

#include <sqlite3.h>

#include <limits>
#include <optional>
#include <string_view>
#include <utility>

namespace corvane {

namespace {

// Keeps records in an SQLite table, with a one-record buffer, a current record and a resumable
// read position. Operations first pass requireOpen() or a looser check, which sends queued records
// in and, where needed, builds owed keys and commits the load waiting for them. Reads fill the
// buffer and set the current record, which update() and erase() then act on; the passes with a
// visitor leave both alone. Success and failure go through m_errors, so a rollback that follows a
// failure has to save and restore the error. The file must be opened before records can be used.
constexpr int kMaxRecoverSeconds = 3600;

// Below every WOR:OFFSET, so an offset scan starts before the first record.
constexpr std::int64_t kBeforeAnyOffset =
    static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min()) - 1;

} // namespace

// Every connection lives on the thread that made it, so SQLite's own locks
// and its count of memory in use are pure cost.
Work::Work()
{
    // sqlite3_config() works only before SQLite is initialized, so it belongs here, ahead of the
    // connections made through this class. The function-local static runs it once even when
    // several threads construct a Work at the same time.
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
}

// Pays no owed keys, unlike close(): a load still waiting for them was not committed and goes with
// the connection.
Work::~Work()
{
    closeDb();
}

// The usual gate in front of an operation. Returning straight after the owed keys leaves no record
// behind in the queue, because queueAdd() pays them before it queues anything.
bool Work::requireOpen()
{
    if (!isOpen())
        return fail(kErrNotOpen);
    if (m_keysOwed)
        return payOwedKeys();
    return !m_queue.pending() || finishQueue();
}

// For count() and keepDocument(), which can work inside the uncommitted load. The test of
// m_keysOwed must come before finishQueue(), which would pay the keys.
bool Work::requireOpenOwing()
{
    if (!isOpen())
        return fail(kErrNotOpen);
    return m_keysOwed || !m_queue.pending() || finishQueue();
}

// Builds the keys in the transaction that endBatch() left open, then commits records and keys
// together. With nothing owed it succeeds at once, even on a closed store, so callers that need an
// open one check that themselves.
bool Work::payOwedKeys()
{
    if (!m_keysOwed) {
        m_errors.ok();
        return true;
    }
    // Cleared before the work, so that after a failure nothing is owed any more: the load is
    // rolled back, not tried again.
    m_keysOwed = false;
    const std::optional<bool> durable = std::exchange(m_durableOwed, std::nullopt);
    if (!Exec(m_file.db(), WorkLayout::makeKeysSql().c_str(), m_errors) || !m_batch.end()) {
        // Records without their keys are never committed.
        ++m_changes;
        // The rollback may overwrite the last error, so the reason for the failure is saved and
        // put back.
        const StoreError error = m_errors.last();
        m_batch.rollback();
        m_errors.restore(error);
        return false;
    }
    // A setting asked for while the keys were owed can take effect only now, with the load's
    // transaction ended.
    return !durable || m_file.setDurable(*durable);
}

void Work::closeDb()
{
    // Statements go before the connection: sqlite3_close() refuses to close one that still has
    // unfinalized statements.
    m_statements.finalize();
    m_queue.close();
    m_keysOwed = false;
    m_file.close();
    // The setting outlives a close, so one still waiting is passed on for the next open.
    if (const std::optional<bool> durable = std::exchange(m_durableOwed, std::nullopt))
        m_file.setDurable(*durable);
    m_current.clear();
    m_batch.forget();
    m_order = Order::None;
}

bool Work::create()
{
    // Counted before the attempt, so a failed call counts too. A reader may then refresh for
    // nothing, but does not miss a change.
    ++m_changes;
    return m_file.create();
}

LeftStore Work::probeLeft() const
{
    return LeftStoreProbe(m_fileName).probe();
}

bool Work::adopt()
{
    ++m_changes;
    return m_file.adopt();
}

bool Work::keepAside(std::string *keptName)
{
    ++m_changes;
    return m_file.keepAside(keptName);
}

bool Work::salvage(const std::string &fileName, std::int64_t *records)
{
    ++m_changes;
    return StoreSalvage(fileName).copyInto(*this, records);
}

bool Work::open()
{
    ++m_changes;
    if (!m_file.open())
        return false;
    // Positions from an earlier opening mean nothing now; next() fails with kErrNoReadOrder until
    // an order is set.
    m_current.clear();
    m_order = Order::None;
    return true;
}

bool Work::close()
{
    ++m_changes;
    // Queued records belong to an unfinished batch, which closing drops.
    if (!isOpen())
        return fail(kErrNotOpen);
    // A load whose keys are owed is no unfinished batch: it is kept.
    payOwedKeys();
    closeDb();
    m_errors.ok();
    return true;
}

bool Work::setDurable(bool durable)
{
    // The load's transaction is still open, so the setting is only noted; a later call replaces
    // it, and payOwedKeys() or closeDb() applies it.
    if (m_keysOwed) {
        m_durableOwed = durable;
        m_errors.ok();
        return true;
    }
    if (isOpen() && !requireOpen())
        return false;
    return m_file.setDurable(durable);
}

bool Work::rebuildKeys()
{
    ++m_changes;
    if (!payOwedKeys())
        return false;
    return m_file.rebuildKeys();
}

bool Work::sendOption(const std::string &option)
{
    constexpr std::string_view kRecover = "recover=";
    // One to four digits may follow the eight characters of the prefix, so the value is at most
    // 9999 and cannot overflow an int.
    bool matches = option.size() > kRecover.size() && option.size() <= kRecover.size() + 4;
    for (std::size_t i = 0; matches && i < kRecover.size(); ++i) {
        const char c = option[i];
        // Folds ASCII capitals only, independent of the locale: "Recover=10" matches and gives 1,
        // then 10 seconds. "recover=3601" passes the digit check but fails the upper limit.
        matches = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == kRecover[i];
    }
    int seconds = 0;
    for (std::size_t i = kRecover.size(); matches && i < option.size(); ++i) {
        matches = option[i] >= '0' && option[i] <= '9';
        seconds = seconds * 10 + (option[i] - '0');
    }
    if (!matches || seconds > kMaxRecoverSeconds)
        return fail(kErrUnknownOption);
    m_file.setRecoverSeconds(seconds);
    m_errors.ok();
    return true;
}

bool Work::remove()
{
    return m_file.remove();
}

bool Work::beginBatch()
{
    return requireOpen() && m_batch.begin();
}

bool Work::endBatch()
{
    // Tried before requireOpen(), which would finish the queue in the ordinary way and leave no
    // keys to owe. If the queue does not leave them owed, the batch ends normally below.
    if (m_keysAfterLoad && !m_keysOwed && isOpen() && m_file.inTransaction()) {
        if (!m_queue.finishWithoutKeys(&m_keysOwed))
            return false;
        if (m_keysOwed) {
            // The request holds for one load; it stays set when a batch ends without leaving keys
            // owed.
            m_keysAfterLoad = false;
            return true;
        }
    }
    return requireOpen() && m_batch.end();
}

bool Work::inBatch() const
{
    // While keys are owed a transaction is open, but it belongs to a load whose batch the caller
    // has already ended.
    return m_file.inTransaction() && !m_keysOwed;
}

void Work::rollback()
{
    // No batch of the caller's is open while the keys are owed.
    if (m_keysOwed)
        return;
    ++m_changes;
    // Dropped first, so that records still queued cannot go in after the batch is undone.
    m_queue.drop();
    m_batch.rollback();
}

bool Work::add()
{
    ++m_changes;
    if (!requireOpen())
        return false;
    sqlite3_stmt *stmt = m_statements.get(WorkStatements::Insert);
    if (stmt == nullptr)
        return false;
    BindRecord(stmt, 1, m_buffer);
    if (!Step(stmt, m_errors))
        return false;
    // A new record starts at version 1, the value update() must match and then raise.
    m_current.take(sqlite3_last_insert_rowid(m_file.db()), m_buffer.offset, 1);
    m_errors.ok();
    return true;
}

bool Work::restore(std::int64_t position)
{
    ++m_changes;
    if (!requireOpen())
        return false;
    sqlite3_stmt *stmt = m_statements.get(WorkStatements::Restore);
    if (stmt == nullptr)
        return false;
    BindRecord(stmt, 1, m_buffer);
    // The record's fields take parameters 1 to 6, so the position follows as 7; update() relies on
    // the same numbering.
    sqlite3_bind_int64(stmt, 7, position);
    if (!Step(stmt, m_errors))
        return false;
    if (sqlite3_changes(m_file.db()) == 0)
        return fail(kErrNotFreed);
    m_current.take(position, m_buffer.offset, 1);
    m_errors.ok();
    return true;
}

bool Work::queueAdd(const WorkRecord &record)
{
    ++m_changes;
    if (!isOpen())
        return fail(kErrNotOpen);
    // requireOpen() would not do here: it finishes a pending queue, so records would go in one by
    // one instead of in groups.
    if (!payOwedKeys())
        return false;
    return m_queue.add(record);
}

bool Work::finishQueue()
{
    if (!isOpen())
        return fail(kErrNotOpen);
    if (!payOwedKeys())
        return false;
    // With the keys paid, inBatch() tells just whether a transaction is open. The argument is true
    // when a batch was begun but its transaction is gone, as SQLite can roll one back itself after
    // an error such as a full disk.
    return m_queue.finish(m_batch.begun() && !inBatch());
}

bool Work::update()
{
    ++m_changes;
    if (!requireOpen())
        return false;
    if (m_current.position == 0)
        return fail(kErrNoCurrentRecord);
    sqlite3_stmt *stmt = m_statements.get(WorkStatements::Update);
    if (stmt == nullptr)
        return false;
    BindRecord(stmt, 1, m_buffer);
    sqlite3_bind_int64(stmt, 7, m_current.position);
    sqlite3_bind_int64(stmt, 8, m_current.version);
    if (!Step(stmt, m_errors))
        return false;
    // No row matched both position and version, so a second query tells the two causes apart. Read
    // at version 3 and since raised to 4 elsewhere, the record still exists and the result is
    // kErrChangedElsewhere; a deleted one gives kErrRecordNotFound.
    if (sqlite3_changes(m_file.db()) == 0) {
        sqlite3_stmt *exists = m_statements.get(WorkStatements::Exists);
        if (exists == nullptr)
            return false;
        sqlite3_bind_int64(exists, 1, m_current.position);
        bool found = false;
        if (!Step(exists, m_errors, &found))
            return false;
        return fail(found ? kErrChangedElsewhere : kErrRecordNotFound);
    }
    m_current.offset = m_buffer.offset;
    // Keeps step with the stored version, so a second update() without a new read still matches.
    ++m_current.version;
    m_errors.ok();
    return true;
}

bool Work::erase()
{
    ++m_changes;
    if (!requireOpen())
        return false;
    if (m_current.position == 0)
        return fail(kErrNoCurrentRecord);
    sqlite3_stmt *stmt = m_statements.get(WorkStatements::Delete);
    if (stmt == nullptr)
        return false;
    // Only the position is bound: unlike update(), a change made by another connection does not
    // stop the delete.
    sqlite3_bind_int64(stmt, 1, m_current.position);
    if (!Step(stmt, m_errors))
        return false;
    if (sqlite3_changes(m_file.db()) == 0)
        return fail(kErrRecordNotFound);
    // A following update() or erase() now fails with kErrNoCurrentRecord, while next() goes on,
    // since the scan keeps its own position.
    m_current.clear();
    m_errors.ok();
    return true;
}

bool Work::count(std::int64_t *records)
{
    if (!requireOpenOwing())
        return false;
    sqlite3_stmt *stmt = m_statements.get(WorkStatements::Count);
    if (stmt == nullptr)
        return false;
    bool row = false;
    std::int64_t value = 0;
    if (!Step(stmt, m_errors, &row,
              [&value](sqlite3_stmt *count) { value = sqlite3_column_int64(count, 0); }))
        return false;
    if (records != nullptr)
        *records = value;
    m_errors.ok();
    return true;
}

bool Work::keepDocument(const KeptDocument &document)
{
    // Kept with the load whose keys are owed, and committed with it.
    if (!requireOpenOwing())
        return false;
    sqlite3 *db = m_file.db();
    WorkLayout layout(db);
    // A step of its own inside a batch or outside one: a failure undoes this
    // keep alone, a store made before the table included.
    if (!Exec(db, "SAVEPOINT keep_document", m_errors))
        return false;
    WorkLayout::DocumentTable table = WorkLayout::DocumentTable::None;
    bool kept =
        layout.documentTable(&table, m_errors) &&
        (table == WorkLayout::DocumentTable::Current || layout.makeDocumentTable(table, m_errors));
    if (kept) {
        // Fetched only after the table is in its current form, because SQLite cannot prepare a
        // statement against a missing table or column.
        sqlite3_stmt *stmt = m_statements.get(WorkStatements::KeepDocument);
        kept = stmt != nullptr;
        if (kept) {
            BindText(stmt, 1, document.header);
            BindText(stmt, 2, document.appInfo);
            BindText(stmt, 3, document.fileName);
            BindText(stmt, 4, document.codePage);
            kept = Step(stmt, m_errors);
        }
    }
    if (kept)
        kept = Exec(db, "RELEASE keep_document", m_errors);
    if (!kept) {
        const StoreError error = m_errors.last();
        // ROLLBACK TO undoes the changes but leaves the savepoint on the stack; RELEASE removes
        // it, and outside a batch also ends the transaction it opened.
        sqlite3_exec(db, "ROLLBACK TO keep_document; RELEASE keep_document", nullptr, nullptr,
                     nullptr);
        m_errors.restore(error);
        return false;
    }
    m_errors.ok();
    return true;
}

bool Work::readDocument(KeptDocument *document)
{
    if (!requireOpen())
        return false;
    WorkLayout::DocumentTable table = WorkLayout::DocumentTable::None;
    if (!WorkLayout(m_file.db()).documentTable(&table, m_errors))
        return false;
    if (table == WorkLayout::DocumentTable::None)
        return fail(kErrNoDocument);
    // Declared outside the branch so that the statement lives until Step() below has used it.
    std::optional<Statement> before;
    sqlite3_stmt *stmt = nullptr;
    if (table == WorkLayout::DocumentTable::WithoutCodePage) {
        // The empty fourth column stands in for the missing code page, so one row reader serves
        // both table forms.
        before.emplace(m_file.db(),
                       "SELECT header, appinfo, filename, x'' FROM document WHERE id = 1");
        if (before->prepareResult() != SQLITE_OK)
            return m_errors.failSqlite(m_file.db(), before->prepareResult());
        stmt = before->get();
    } else {
        stmt = m_statements.get(WorkStatements::ReadDocument);
        if (stmt == nullptr)
            return false;
    }
    bool found = false;
    if (!Step(stmt, m_errors, &found, [document](sqlite3_stmt *row) {
            if (document != nullptr) {
                document->header = ColumnBytes(row, 0);
                document->appInfo = ColumnBytes(row, 1);
                document->fileName = ColumnBytes(row, 2);
                document->codePage = ColumnBytes(row, 3);
            }
        }))
        return false;
    if (!found)
        return fail(kErrNoDocument);
    m_errors.ok();
    return true;
}

bool Work::setStorageOrder()
{
    if (!requireOpen())
        return false;
    m_order = Order::Storage;
    m_scanKey = 0;
    m_scanPosition = 0;
    m_errors.ok();
    return true;
}

bool Work::setOffsetKeyOrder()
{
    if (!requireOpen())
        return false;
    m_order = Order::OffsetKey;
    m_scanKey = kBeforeAnyOffset;
    m_scanPosition = 0;
    m_errors.ok();
    return true;
}

bool Work::setCategoryKeyOrder()
{
    if (!requireOpen())
        return false;
    m_order = Order::CategoryKey;
    // Position 0 lies before the first record of this category, so the scan includes it.
    m_scanKey = m_buffer.catNr;
    m_scanPosition = 0;
    m_errors.ok();
    return true;
}

// Buffer and current record change only when a row arrives. No row is still a success here, with
// *found false, and the caller picks the error.
bool Work::readOne(sqlite3_stmt *stmt, bool *found)
{
    if (!Step(stmt, m_errors, found, [this](sqlite3_stmt *row) {
            std::int64_t version = 0;
            const std::int64_t position = ReadRecordColumns(row, &m_buffer, &version);
            m_current.take(position, m_buffer.offset, version);
        }))
        return false;
    m_errors.ok();
    return true;
}

// Each call runs a fresh query from the last key and position, so no statement stays open between
// calls. The position separates equal keys: with offset 5 at positions 2 and 7, reading the first
// leaves the scan at 5 and 2, and the next call gives position 7.
bool Work::next()
{
    if (!requireOpen())
        return false;
    WorkStatements::Which which = WorkStatements::NextStorage;
    switch (m_order) {
    case Order::None:
        return fail(kErrNoReadOrder);
    case Order::Storage:
        which = WorkStatements::NextStorage;
        break;
    case Order::OffsetKey:
        which = WorkStatements::NextOffset;
        break;
    case Order::CategoryKey:
        which = WorkStatements::NextCategory;
        break;
    }
    sqlite3_stmt *stmt = m_statements.get(which);
    if (stmt == nullptr)
        return false;
    // The storage query has no key to compare, but its position is still parameter 2.
    if (which != WorkStatements::NextStorage)
        sqlite3_bind_int64(stmt, 1, m_scanKey);
    sqlite3_bind_int64(stmt, 2, m_scanPosition);
    bool found = false;
    if (!readOne(stmt, &found))
        return false;
    if (!found)
        return fail(kErrEndOfFile);
    m_scanPosition = m_current.position;
    m_scanKey = m_order == Order::CategoryKey ? m_buffer.catNr : m_buffer.offset;
    return true;
}

bool Work::reget(std::int64_t position)
{
    if (!requireOpen())
        return false;
    sqlite3_stmt *stmt = m_statements.get(WorkStatements::ByPosition);
    if (stmt == nullptr)
        return false;
    sqlite3_bind_int64(stmt, 1, position);
    bool found = false;
    if (!readOne(stmt, &found))
        return false;
    return found || fail(kErrRecordNotFound);
}

KeyPosition Work::keyPosition() const
{
    KeyPosition key;
    if (m_current.position != 0) {
        // Taken from the current record, not the buffer, whose offset the caller may have edited
        // since the read.
        key.offset = m_current.offset;
        key.position = m_current.position;
    }
    return key;
}

bool Work::reget(const KeyPosition &key)
{
    if (!requireOpen())
        return false;
    sqlite3_stmt *stmt = m_statements.get(WorkStatements::ByKeyPosition);
    if (stmt == nullptr)
        return false;
    // Both parts are bound, so a record whose offset has changed since the key was taken is not
    // found by it.
    sqlite3_bind_int64(stmt, 1, key.position);
    sqlite3_bind_int(stmt, 2, key.offset);
    bool found = false;
    if (!readOne(stmt, &found))
        return false;
    return found || fail(kErrRecordNotFound);
}

bool Work::readRows(std::uint8_t catNr, const RowVisitor &visit)
{
    if (!requireOpen())
        return false;
    const bool all = catNr == kAllCategories;
    sqlite3_stmt *stmt =
        m_statements.get(all ? WorkStatements::RowsAll : WorkStatements::RowsCategory);
    if (stmt == nullptr)
        return false;
    if (!all)
        sqlite3_bind_int(stmt, 1, catNr);
    // The views point into memory SQLite owns and end with the next step, so a visitor that keeps
    // a text must copy it.
    if (!StepRows(stmt, m_errors, [stmt, &visit] {
            visit(sqlite3_column_int64(stmt, 0),
                  static_cast<std::uint8_t>(sqlite3_column_int(stmt, 1)),
                  ColumnView(stmt, 2, kField1Capacity), ColumnView(stmt, 3, kField2Capacity));
        }))
        return false;
    m_errors.ok();
    return true;
}

bool Work::readRecords(ReadOrder order, const RecordVisitor &visit)
{
    if (!requireOpen())
        return false;
    sqlite3_stmt *stmt =
        m_statements.get(order == ReadOrder::Storage ? WorkStatements::RecordsStorage
                                                     : WorkStatements::RecordsOffset);
    if (stmt == nullptr)
        return false;
    // No BEGIN: one statement stepped to its end is one read transaction, and
    // in a batch the batch's own.
    WorkRecord record;
    // A local record and version, reused for each row, keep the pass away from m_buffer and
    // m_current.
    std::int64_t version = 0;
    if (!StepRows(stmt, m_errors, [stmt, &visit, &record, &version] {
            const std::int64_t position = ReadRecordColumns(stmt, &record, &version);
            visit(position, record);
        }))
        return false;
    m_errors.ok();
    return true;
}

namespace {

// Serves both the RecordsStorage and ByPosition statements, so their columns must stay in the same
// order, which ReadRecordColumns() depends on too.
void VisitTexts(sqlite3_stmt *stmt, const Work::TextVisitor &visit)
{
    visit(sqlite3_column_int64(stmt, 0), static_cast<std::uint8_t>(sqlite3_column_int(stmt, 3)),
          ColumnView(stmt, 4, kField1Capacity), ColumnView(stmt, 5, kField2Capacity),
          ColumnView(stmt, 6, kNotesCapacity));
}

} // namespace

bool Work::readTexts(const TextVisitor &visit)
{
    if (!requireOpen())
        return false;
    sqlite3_stmt *stmt = m_statements.get(WorkStatements::RecordsStorage);
    if (stmt == nullptr)
        return false;
    if (!StepRows(stmt, m_errors, [stmt, &visit] { VisitTexts(stmt, visit); }))
        return false;
    m_errors.ok();
    return true;
}

bool Work::readTextsAt(std::int64_t position, const TextVisitor &visit)
{
    if (!requireOpen())
        return false;
    sqlite3_stmt *stmt = m_statements.get(WorkStatements::ByPosition);
    if (stmt == nullptr)
        return false;
    sqlite3_bind_int64(stmt, 1, position);
    bool found = false;
    // The visitor runs inside Step(), while the row is still there for the views to point into.
    if (!Step(stmt, m_errors, &found, [&visit](sqlite3_stmt *row) { VisitTexts(row, visit); }))
        return false;
    if (!found)
        return fail(kErrRecordNotFound);
    m_errors.ok();
    return true;
}

void Work::clearBuffer()
{
    // The current record stays as it was, so an update() straight afterwards would write the blank
    // fields over it.
    m_buffer = WorkRecord{};
}

} // namespace corvane
