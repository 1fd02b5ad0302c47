// SPDX-License-Identifier: GPL-3.0-or-later
#include "PowerCutVfs.h"

#include "files/ImportDatabase.h"
#include "files/RecoverDatabase.h"
#include "format/PdbFormat.h"
#include "listfile/ListDocumentFiles.h"
#include "listfile/ListFile.h"
#include "platform/ProgramEnd.h"
#include "records/BrowserWorkFile.h"
#include "store/Document.h"
#include "support/DocumentImages.h"
#include "support/TestPdb.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace corvane::test {
namespace {

using State = std::vector<WorkRecord>; // the records in storage order

// A real editing session on a store, recorded: the open of a file (the
// import's batch and its kept document, not waiting for the disk, as the
// open does), then single-record changes, adds and deletes, each its own
// commit, a batch that moves records between categories, and a keep of
// the document. states[k] is what the session had committed at its k-th
// Done; unsynced[k] tells a state reached by commits that did not wait for
// the disk.
struct Session {
    std::vector<PowerCutVfs::Op> log;
    std::vector<State> states;
    std::vector<bool> unsynced;
};

class Editing {
public:
    explicit Editing(PowerCutVfs &vfs) : m_vfs(vfs) { UseListFiles(m_doc); }

    void done(bool unsynced = false)
    {
        State state;
        for (const auto &[position, record] : m_model)
            state.push_back(record);
        m_session.states.push_back(state);
        m_session.unsynced.push_back(unsynced);
        m_vfs.done(int(m_session.states.size()) - 1);
    }

    Session run(std::uint32_t seed)
    {
        std::mt19937 rng(seed);
        Work &work = m_doc.work();
        EXPECT_TRUE(work.create()) << work.lastError().text;
        EXPECT_TRUE(work.open()) << work.lastError().text;
        done();

        // The open of a file, as the browser runs it.
        PdbImage image;
        for (int i = 0; i < 120; ++i) {
            const WorkRecord record = made(rng, 0);
            image.records.push_back({std::uint8_t(record.catNr - 1),
                                     PdbImage::Data(record.field1, record.field2, record.notes)});
        }
        const QString file = QDir::current().filePath(QStringLiteral("list.pdb"));
        {
            QFile out(file);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(QByteArray::fromStdString(image.bytes()));
        }
        {
            ScriptedMessages messages;
            EXPECT_TRUE(ImportDatabase(
                m_doc, DatabaseSource{false, QFile::encodeName(file).toStdString(), {}}, {}, {}));
        }
        EXPECT_TRUE(work.readRecords(Work::ReadOrder::Storage,
                                     [this](std::int64_t position, const WorkRecord &record) {
                                         m_model[position] = record;
                                     }));
        EXPECT_EQ(m_model.size(), 120u);
        done(true);

        for (int edit = 0; edit < 14; ++edit) {
            const int kind = edit % 7;
            if (kind == 3) {
                work.buffer() = made(rng, 0);
                EXPECT_TRUE(work.add()) << work.lastError().text;
                m_model[work.position()] = work.buffer();
            } else if (kind == 5) {
                const std::int64_t position = pick(rng);
                EXPECT_TRUE(work.reget(position));
                EXPECT_TRUE(work.erase()) << work.lastError().text;
                m_model.erase(position);
            } else {
                const std::int64_t position = pick(rng);
                EXPECT_TRUE(work.reget(position));
                work.buffer().field1 = "changed " + std::to_string(edit);
                work.buffer().notes = std::string(rng() % 2000, char('a' + edit));
                EXPECT_TRUE(work.update()) << work.lastError().text;
                m_model[position] = work.buffer();
            }
            done();
            if (edit == 8) {
                // The category editor's move, in one batch.
                EXPECT_TRUE(work.beginBatch());
                for (auto &[position, record] : m_model) {
                    if (record.catNr != 4)
                        continue;
                    EXPECT_TRUE(work.reget(position));
                    work.buffer().catNr = 9;
                    EXPECT_TRUE(work.update());
                    record = work.buffer();
                }
                EXPECT_TRUE(work.endBatch()) << work.lastError().text;
                done();
                test::SetName(m_doc, "Renamed");
                EXPECT_TRUE(KeepDocument(m_doc));
                done();
            }
        }
        m_session.log = m_vfs.log();
        return m_session;
    }

private:
    static WorkRecord made(std::mt19937 &rng, std::int32_t offset)
    {
        WorkRecord record;
        record.offset = offset;
        record.catNr = std::uint8_t(2 + rng() % 5); // categories 1 to 5 of the file
        record.field1 = "name " + std::to_string(rng() % 100000);
        record.field2 = "phone " + std::to_string(rng() % 100000);
        record.notes = std::string(50 + rng() % 600, char('a' + rng() % 26));
        return record;
    }

    std::int64_t pick(std::mt19937 &rng)
    {
        auto it = m_model.begin();
        std::advance(it, rng() % m_model.size());
        return it->first;
    }

    PowerCutVfs &m_vfs;
    Document m_doc;
    std::map<std::int64_t, WorkRecord> m_model;
    Session m_session;
};

State ReadAll(Work &work)
{
    State records;
    if (!work.setStorageOrder())
        return records;
    while (work.next())
        records.push_back(work.buffer());
    return records;
}

class PowerCutTest : public TempDirTest {};

// A power cut at any point of a real session, replayed as the disk would
// keep it: the next start (the probe of the left file, its take-over or
// keep-aside, the open with its questions answered Yes, the recovery) gives
// exactly the records of a state at or after the last commit that returned,
// and never an error that ends the program. Only while the open of a file
// has not yet reached the disk, when everything is in the file still, may
// it give an older state, or keep the file aside and say so.
TEST_F(PowerCutTest, TheNextStartRecoversEverySyncedEditOrKeepsTheFileAsideAndSaysSo)
{
    Session session;
    {
        PowerCutVfs vfs("arbeit.tps");
        session = Editing(vfs).run(11);
    }
    ASSERT_FALSE(HasFailure());
    const std::vector<PowerCutVfs::Op> &log = session.log;
    ASSERT_GT(log.size(), 100u);

    constexpr int kReplaysPerCut = 3;
    int failed = 0;
    int keptAside = 0;
    int cuts = 0;
    std::mt19937 rng(2027);
    for (std::size_t cut = 0; cut <= log.size(); ++cut) {
        // The last state that returned before the cut.
        int last = 0;
        for (std::size_t i = 0; i < cut; ++i) {
            if (log[i].kind == PowerCutVfs::Op::Done)
                last = log[i].state;
        }
        // Not yet on the disk: the unsynced states and any after them up to
        // the first commit that waits for the disk and returned.
        const bool fileOnlyOnDisk =
            session.unsynced[std::size_t(last)] ||
            (last + 1 < int(session.unsynced.size()) && session.unsynced[std::size_t(last) + 1]);
        for (int replay = 0; replay < kReplaysPerCut; ++replay) {
            ++cuts;
            SCOPED_TRACE(testing::Message() << "cut before op " << cut << " of " << log.size()
                                            << ", replay " << replay << ", last state " << last);
            const PowerCutVfs::Files files = PowerCutVfs::replay(log, cut, rng);
            const QString folder = dir() + QStringLiteral("/cut");
            QDir(folder).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(QDir::setCurrent(folder));
            WriteFile(QStringLiteral("arbeit.tps"), QByteArray::fromStdString(files.store));
            if (files.journal)
                WriteFile(QStringLiteral("arbeit.tps-journal"),
                          QByteArray::fromStdString(files.journalBytes));

            State shown;
            bool damagedSaid = false;
            bool ended = false;
            {
                ScriptedMessages messages; // every question answered by its default, Yes
                ProgramEndRecorder end;
                Document doc;
                BrowserWorkFile working(doc);
                const bool made = working.make();
                const bool held = made && working.hold();
                if (held && working.recovered())
                    RecoverDatabase(doc);
                if (held)
                    shown = ReadAll(doc.work());
                ended = end.ended() || !held;
                for (const auto &box : messages.boxes())
                    damagedSaid |= box.caption == QStringLiteral("Damaged working file");
                working.release();
                working.remove(false);
            }
            const bool kept = !QDir().entryList({QStringLiteral("arbeit.tps.damaged-*")}).isEmpty();
            ASSERT_TRUE(QDir::setCurrent(dir()));

            const bool keptAndSaid = damagedSaid && kept;
            const int first = fileOnlyOnDisk ? 0 : last;
            bool matches = false;
            for (std::size_t k = std::size_t(first); k < session.states.size() && !matches; ++k)
                matches = session.states[k] == shown;
            const char *fault = ended ? "the next start ended the program"
                                : keptAndSaid && !fileOnlyOnDisk
                                    ? "a store on the disk was kept aside"
                                : damagedSaid != kept      ? "kept aside without a word"
                                : !keptAndSaid && !matches ? "records of no state from the last"
                                                           : nullptr;
            if (keptAndSaid && fault == nullptr)
                ++keptAside;
            if (fault != nullptr && ++failed <= 10)
                ADD_FAILURE() << fault << " (" << shown.size() << " records shown)";
        }
    }
    EXPECT_EQ(failed, 0) << "of " << cuts << " cuts";
    RecordProperty("cuts", cuts);
    RecordProperty("keptAside", keptAside);
}

// A load that never turned the wait back on (it failed halfway) does not
// carry over to the next store made or taken over with the same store.
TEST_F(PowerCutTest, ANewOrTakenStoreWaitsForTheDiskAgain)
{
    for (const bool adopt : {false, true}) {
        SCOPED_TRACE(adopt ? "taken over" : "made");
        std::size_t syncs = 0;
        {
            PowerCutVfs vfs("arbeit.tps");
            Work work;
            ASSERT_TRUE(work.create());
            ASSERT_TRUE(work.open());
            ASSERT_TRUE(work.setDurable(false));
            ASSERT_TRUE(work.close());
            ASSERT_TRUE(adopt ? work.adopt() : work.create());
            ASSERT_TRUE(work.open());
            const std::size_t before = vfs.log().size();
            work.clearBuffer();
            work.buffer().field1 = "kept";
            ASSERT_TRUE(work.add());
            for (std::size_t i = before; i < vfs.log().size(); ++i)
                syncs += vfs.log()[i].kind == PowerCutVfs::Op::Sync &&
                         vfs.log()[i].file == PowerCutVfs::File::Store;
            ASSERT_TRUE(work.close());
            ASSERT_TRUE(work.remove());
        }
        EXPECT_GT(syncs, 0u);
    }
}

} // namespace
} // namespace corvane::test
