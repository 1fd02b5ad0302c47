// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/PdbCheck.h"

#include "format/PdbFormat.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace corvane {

namespace {

// Walks the bytes of a database file without changing them and gathers findings in the order met.
// CheckPdb hands the bytes to a Checker, whose run() gives up early on a header or record list it
// can't walk. It checks the AppInfo block before the records, since checkRecord uses what
// checkAppInfo found out. checkRecord limits a record to the bytes the import would read and
// passes them to checkFields, which answers how many of them are in use.
constexpr std::size_t kRecordBufferSize = 4400; // what the import reads of one record
constexpr std::size_t kOffsetBytes = 3;

// The high byte comes first, and each is widened before its shift so that a top byte of 0x80 or
// more can't overflow an int. 00 00 01 02 gives 258.
std::uint32_t Big32(const std::uint8_t *bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
           std::uint32_t(bytes[2]) << 8 | std::uint32_t(bytes[3]);
}

std::string Num(std::uint64_t value)
{
    return std::to_string(value);
}

class Checker {
public:
    Checker(const std::uint8_t *bytes, std::size_t size) : m_bytes(bytes), m_size(size) {}
    std::vector<PdbFinding> run();

private:
    void file(std::string text) { m_findings.push_back({0, std::move(text)}); }
    void record(int index, const std::string &text)
    {
        m_findings.push_back({index, "Record " + std::to_string(index) + ": " + text});
    }
    void checkAppInfo(std::uint64_t listEnd);
    void checkRecord(int index, std::uint32_t offset, std::int64_t recSize, std::uint64_t listEnd);
    // Returns how many bytes of data the offset bytes and the texts take.
    std::size_t checkFields(int index, const std::uint8_t *data, std::size_t count);

    const std::uint8_t *m_bytes;
    std::size_t m_size;
    // Holds the header's value as it is, even when the block doesn't fit in the file.
    std::uint32_t m_appInfoOffset = 0;
    // True only when the whole block lies between the record list and the file's end; until then
    // no record is said to point into it.
    bool m_appInfoInside = false;
    std::vector<PdbFinding> m_findings;
};

std::vector<PdbFinding> Checker::run()
{
    // Must come before DecodeHeader, which reads a full header's bytes whatever the file's size.
    if (m_size < kHeaderSize) {
        file("The file is shorter than its header of 78 bytes.");
        return m_findings;
    }
    const DbHeader header =
        DecodeHeader(std::span<const std::uint8_t, kHeaderSize>(m_bytes, kHeaderSize));
    // Tested before the cast below, which would turn -1 into a huge count.
    if (header.recordCount < 0) {
        file("The record count " + std::to_string(header.recordCount) + " is negative.");
        return m_findings;
    }
    const auto count = std::size_t(header.recordCount);
    const std::uint64_t listEnd = kHeaderSize + kRecordEntrySize * std::uint64_t(count);
    // Once the list is known to fit, the loop below can read its entries without testing bounds
    // again.
    if (listEnd > m_size) {
        file("The record list of " + Num(count) + " entries runs beyond the end of the file (" +
             Num(m_size) + " bytes).");
        return m_findings;
    }
    m_appInfoOffset = header.appInfoOffset;
    checkAppInfo(listEnd);

    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t *entry = m_bytes + kHeaderSize + kRecordEntrySize * i;
        const std::uint32_t offset = Big32(entry);
        // A record has no length of its own: it ends where the next one starts, the last one at
        // the end of the file.
        const std::uint64_t next = i + 1 < count ? Big32(entry + kRecordEntrySize) : m_size;
        const int index = int(i) + 1;
        // Compared with the neighbour, not with the highest offset so far: of 300, 100, 200 only
        // the second is reported.
        if (i > 0 && offset < previous)
            record(index, "its data offset " + Num(offset) + " is below the previous record's (" +
                              Num(previous) + "); the offsets must ascend.");
        // Subtracted as signed 64-bit numbers, because an offset above the next one gives a
        // negative size. Offsets 200 and 150 make it -50.
        checkRecord(index, offset, std::int64_t(next) - std::int64_t(offset), listEnd);
        previous = offset;
    }
    return m_findings;
}

void Checker::checkAppInfo(std::uint64_t listEnd)
{
    const std::uint64_t offset = m_appInfoOffset;
    // An offset of 0 ends up here too, as it is below the end of the header.
    if (offset < listEnd) {
        file("The AppInfo block's offset " + Num(offset) +
             " points into the header or the record list, which end at byte " + Num(listEnd) + ".");
    } else if (offset + kAppInfoSize > m_size) {
        file("The AppInfo block at offset " + Num(offset) + " runs beyond the end of the file (" +
             Num(m_size) + " bytes).");
    } else {
        m_appInfoInside = true;
    }
}

void Checker::checkRecord(int index, std::uint32_t offset, std::int64_t recSize,
                          std::uint64_t listEnd)
{
    // Nothing can be read from such an offset, so this is the one case that skips the fields. It
    // also keeps the subtraction from m_size below from wrapping.
    if (offset == 0 || offset >= m_size) {
        record(index, "its data offset " + Num(offset) + " lies outside the file (" + Num(m_size) +
                          " bytes).");
        return;
    }
    if (offset < listEnd)
        record(index, "its data offset " + Num(offset) +
                          " points into the header or the record list, which end at byte " +
                          Num(listEnd) + ".");
    if (m_appInfoInside && offset >= m_appInfoOffset && offset < m_appInfoOffset + kAppInfoSize)
        record(index, "its data offset " + Num(offset) + " points into the AppInfo block.");

    // The import reads the record's size, but never beyond the file or its
    // buffer, and reads on to the end of the file when the size is not positive.
    const std::size_t available = m_size - offset;
    std::size_t count = available;
    if (recSize >= 0) {
        count = std::min<std::size_t>(std::size_t(recSize), available);
        if (recSize < std::int64_t(kOffsetBytes))
            record(index, "it is " + Num(std::uint64_t(recSize)) +
                              " bytes long, shorter than its 3 offset bytes.");
        else if (recSize > std::int64_t(kRecordBufferSize))
            record(index, "it is " + Num(std::uint64_t(recSize)) +
                              " bytes long, larger than the record buffer of 4400 bytes.");
    }
    // Applies whatever the size was. A record of 5000 bytes is reported above and then has its
    // first 4400 checked, so a text running past that counts as having no NUL.
    count = std::min(count, kRecordBufferSize);
    const std::size_t used = checkFields(index, m_bytes + offset, count);
    // Goes by the bytes in use, not by the record's size. With offset 500, 20 bytes used and the
    // block at 510, bytes 500 to 519 are reported. With 0 bytes used the test fails, so the "- 1"
    // can't wrap.
    if (offset < m_appInfoOffset && offset + used > m_appInfoOffset)
        record(index, "its bytes " + Num(offset) + " to " + Num(offset + used - 1) +
                          " run into the AppInfo block at offset " + Num(m_appInfoOffset) + ".");
}

std::size_t Checker::checkFields(int index, const std::uint8_t *data, std::size_t count)
{
    struct Field {
        const char *name;
        std::size_t capacity;
    };
    static constexpr std::array<Field, 3> kFields{{{"first field", kField1Capacity},
                                                   {"second field", kField2Capacity},
                                                   {"note", kNotesCapacity}}};
    struct Span {
        std::size_t start = 0;
        std::size_t end = 0; // where the text's NUL is, or the record's end
    };
    std::array<std::optional<Span>, kFields.size()> texts;
    // The offset bytes count as used even when no text follows; a record of 2 bytes has only 2 of
    // them.
    std::size_t used = std::min(count, kOffsetBytes);
    // The test against count keeps a short record's missing offset bytes from being read.
    for (std::size_t f = 0; f < kFields.size() && f < count; ++f) {
        const std::uint8_t offsetByte = data[f];
        // An offset byte of 0 says that the field is absent, which is no fault.
        if (offsetByte == 0)
            continue;
        const char *const name = kFields[f].name;
        // The first field starts at 3 whatever its offset byte says.
        const std::size_t start = f == 0 ? kOffsetBytes : offsetByte;
        // A finding here doesn't stop the check: a second field with offset 2 is still read from
        // byte 2, as long as the record reaches that far.
        if (f == 0 && offsetByte != kOffsetBytes)
            record(index, "the first field's offset is " + Num(offsetByte) + ", not 3.");
        else if (start < kOffsetBytes)
            record(index, std::string("the ") + name + "'s offset " + Num(offsetByte) +
                              " points into the offset bytes.");
        // Besides reporting, this keeps the length given to memchr above 0.
        if (start >= count) {
            record(index, std::string("the ") + name + "'s offset " + Num(start) +
                              " lies outside the record (" + Num(count) + " bytes).");
            continue;
        }
        const auto *begin = data + start;
        const auto *end = data + count;
        const void *found = std::memchr(begin, 0, count - start);
        const auto *nul = found != nullptr ? static_cast<const std::uint8_t *>(found) : end;
        const auto length = std::size_t(nul - begin);
        // A NUL that was found lies before end, so the two are equal only when there is none.
        if (nul == end)
            record(index, std::string("the ") + name + " has no closing NUL.");
        if (length > kFields[f].capacity)
            record(index, std::string("the ") + name + " is " + Num(length) +
                              " bytes long; only its first " + Num(kFields[f].capacity) +
                              " are kept.");
        // Keeps the text's whole length, even beyond its capacity, so that the overlap check below
        // sees all the bytes it takes up.
        texts[f] = Span{start, start + length};
        // The closing NUL counts when there is one: "abc" from byte 3 has its NUL at 6 and makes 7
        // bytes used.
        used = std::max(used, start + length + (nul == end ? 0 : 1));
    }

    // A field that starts inside another's text shares its bytes: a record
    // the writer never produces, and one an edit of either field would tear.
    for (std::size_t f = 0; f < texts.size(); ++f) {
        if (!texts[f])
            continue;
        for (std::size_t g = 0; g < texts.size(); ++g) {
            if (g == f || !texts[g])
                continue;
            const Span &inner = *texts[f];
            const Span &outer = *texts[g];
            // Two fields with the same start are reported once, for the later one. An empty outer
            // text holds no byte and so can't match, which also keeps outer.end - 1 from falling
            // below its start.
            const bool inside = inner.start >= outer.start && inner.start < outer.end &&
                                (inner.start > outer.start || g < f);
            if (!inside)
                continue;
            record(index, std::string("the ") + kFields[f].name + " starts at byte " +
                              Num(inner.start) + ", inside the " + kFields[g].name +
                              "'s text (bytes " + Num(outer.start) + " to " + Num(outer.end - 1) +
                              ").");
            // One finding a field is enough, even when its start lies inside both other texts.
            break;
        }
    }
    return used;
}

} // namespace

std::vector<PdbFinding> CheckPdb(const std::uint8_t *bytes, std::size_t size)
{
    // A null pointer is treated as an empty file, which run() reports as too short before it reads
    // a byte.
    if (!bytes)
        size = 0;
    return Checker(bytes, size).run();
}

} // namespace corvane
