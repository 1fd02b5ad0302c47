// SPDX-License-Identifier: GPL-3.0-or-later
#include "listfile/PdbFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

// Both small enough to stay in the processor's cache, so that their memory
// is touched once, and big enough for few system calls.
constexpr std::size_t kReadAhead = std::size_t(256) << 10;
// A threshold, not a ceiling: put() appends first and flushes once the buffer has reached 262144
// bytes, so the buffer can briefly hold more by the size of the last write.
constexpr std::size_t kWriteBehind = std::size_t(256) << 10;

// One state for the whole process, shared by every PdbFile. calls counts only calls of the
// operation named in fault; written adds up the bytes taken by put() across files, whether or not
// a limit is set.
struct FaultState {
    PdbFileFault fault;
    int calls = 0;
    std::int64_t written = 0;
};

FaultState &Faults()
{
    static FaultState state;
    return state;
}

// True when the fault set for op hits this call.
bool Injected(PdbFileFault::Op op)
{
    FaultState &state = Faults();
    if (state.fault.op != op)
        return false;
    // Equality makes the fault strike once: with call = 3 the first two calls pass, the third
    // fails and the fourth passes again.
    return ++state.calls == state.fault.call;
}

} // namespace

PdbFile::~PdbFile()
{
    // Discards rather than closes, since close() would move a half-written file over the target.
    if (isOpen())
        discard();
}

void PdbFile::setFault(const PdbFileFault &fault)
{
    Faults() = FaultState{fault, 0, 0};
}

bool PdbFile::fail(int errorNumber)
{
    m_lastError = errorNumber;
    return false;
}

bool PdbFile::openForReading(const std::string &name)
{
    // One object holds one file at a time, for reading or for writing; opening over it would lose
    // the descriptor.
    if (isOpen())
        return fail(EBUSY);
    if (Injected(PdbFileFault::Op::Open))
        return fail(Faults().fault.errorNumber);
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        // open() accepts a folder for reading, so it is turned away here. The error is taken
        // before ::close(), which may change errno; if fstat() failed, the zeroed info is no
        // folder and errno is used.
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        return fail(error);
    }
    m_fd = fd;
    m_buffer.clear();
    m_bufferAt = m_position = 0;
    m_sizeAtOpen = std::uint64_t(info.st_size);
    return true;
}

bool PdbFile::create(const std::string &name)
{
    if (isOpen())
        return fail(EBUSY);
    m_notRegular = m_folderNotWritable = false;
    if (Injected(PdbFileFault::Op::Create))
        return fail(Faults().fault.errorNumber);
    if (!m_writer.open(name)) {
        using Refusal = FileWriter::Refusal;
        const Refusal refusal = m_writer.refusal();
        // Other refusals leave both flags false and show only through lastError().
        m_notRegular =
            refusal == Refusal::Pipe || refusal == Refusal::Device || refusal == Refusal::Socket;
        m_folderNotWritable = refusal == Refusal::FolderNotWritable;
        return fail(m_writer.error());
    }
    m_buffer.clear();
    m_bufferAt = m_position = 0;
    return true;
}

bool PdbFile::size(std::uint64_t *bytes)
{
    if (Injected(PdbFileFault::Op::Size))
        return fail(Faults().fault.errorNumber);
    struct stat info {};
    if (::fstat(m_fd, &info) != 0)
        return fail(errno);
    *bytes = std::uint64_t(info.st_size);
    return true;
}

bool PdbFile::seek(std::uint64_t offset)
{
    if (Injected(PdbFileFault::Op::Seek))
        return fail(Faults().fault.errorNumber);
    // fill() hands the offset to pread() as an off_t, so a larger one is refused here. No system
    // call is made: an offset past the end passes and shows up as a short read later.
    if (offset > std::uint64_t(std::numeric_limits<off_t>::max()))
        return fail(EINVAL);
    m_position = offset;
    return true;
}

// Makes the buffer hold the bytes from offset on: count of them, or fewer
// where the file ends.
bool PdbFile::fill(std::uint64_t offset, std::size_t count)
{
    // Never more ahead than the file held when opened: a small file costs
    // no more fresh memory than it needs.
    const std::uint64_t rest = m_sizeAtOpen > offset ? m_sizeAtOpen - offset : 0;
    // At offset 900 of a 1000-byte file, a read of 8 fetches the remaining 100 bytes. At offset
    // 996 it still asks for 8, so a file that has grown since opening is read too.
    const std::size_t wanted =
        std::max(count, std::size_t(std::min<std::uint64_t>(kReadAhead, rest)));
    m_buffer.resize(wanted);
    m_bufferAt = offset;
    std::size_t done = 0;
    while (done < wanted) {
        const ssize_t got =
            ::pread(m_fd, m_buffer.data() + done, wanted - done, off_t(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // The bytes not yet filled are only padding from resize(); emptying the buffer keeps a
            // later read() from taking them for file content.
            m_buffer.clear();
            return fail(errno);
        }
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    m_buffer.resize(done);
    return true;
}

bool PdbFile::read(void *buffer, std::size_t count)
{
    m_shortRead = false;
    if (Injected(PdbFileFault::Op::Read))
        return fail(Faults().fault.errorNumber);
    const std::uint64_t end = m_bufferAt + m_buffer.size();
    // A read only partly inside the buffer fetches everything again from m_position, so its bytes
    // always lie in one piece.
    if (m_position < m_bufferAt || m_position + count > end) {
        if (!fill(m_position, count))
            return false;
    }
    const std::size_t from = std::size_t(m_position - m_bufferAt);
    const std::size_t available = m_buffer.size() > from ? m_buffer.size() - from : 0;
    if (available < count) {
        // With 4 bytes left and 8 asked for, the position moves to the end of the file, but
        // nothing is copied to the caller.
        m_position += available;
        m_shortRead = true;
        return false;
    }
    std::memcpy(buffer, m_buffer.data() + from, count);
    m_position += count;
    return true;
}

bool PdbFile::flush()
{
    const bool written = m_writer.write(m_buffer.data(), m_buffer.size());
    // Advances even if the write failed, so that m_bufferAt plus the buffer's size stays the
    // logical end of the file, which rewrite() checks against.
    m_bufferAt += m_buffer.size();
    m_buffer.clear();
    return written || fail(m_writer.error());
}

bool PdbFile::write(const void *data, std::size_t count)
{
    const std::string_view piece(static_cast<const char *>(data), count);
    return put({&piece, 1});
}

bool PdbFile::writeText(std::string_view text)
{
    // The explicit length 1 takes in the literal's own NUL. Going out in one put(), text and NUL
    // count as a single call for the faults.
    const std::string_view pieces[2] = {text, std::string_view("", 1)};
    return put(pieces);
}

// One logical write of the pieces one after the other.
bool PdbFile::put(std::span<const std::string_view> pieces)
{
    if (Injected(PdbFileFault::Op::Write))
        return fail(Faults().fault.errorNumber);
    std::size_t count = 0;
    for (std::string_view piece : pieces)
        count += piece.size();
    FaultState &faults = Faults();
    bool limited = false;
    if (faults.fault.writeLimit >= 0 &&
        faults.written + std::int64_t(count) > faults.fault.writeLimit) {
        // With a limit of 100 and 90 bytes written, a write of 20 is cut to 10 and then fails; the
        // next one is cut to 0 and fails as well.
        count = std::size_t(faults.fault.writeLimit - faults.written);
        limited = true;
    }
    // The buffer enters below kWriteBehind, so this room is enough for the inserts below. The
    // spare 64 KiB means that writes up to that size need no further reserve.
    if (m_buffer.capacity() < kWriteBehind + count)
        m_buffer.reserve(kWriteBehind + std::max<std::size_t>(count, 64 << 10));
    std::size_t left = count;
    for (std::string_view piece : pieces) {
        const std::size_t taken = std::min(left, piece.size());
        m_buffer.insert(m_buffer.end(), piece.data(), piece.data() + taken);
        left -= taken;
    }
    faults.written += std::int64_t(count);
    if (m_buffer.size() >= kWriteBehind && !flush())
        return false;
    if (limited) {
        // What fits goes out, as on a disk that filled up.
        flush();
        return fail(faults.fault.errorNumber);
    }
    return true;
}

bool PdbFile::rewrite(std::uint64_t offset, const void *data, std::size_t count)
{
    if (Injected(PdbFileFault::Op::Write))
        return fail(Faults().fault.errorNumber);
    if (!m_writer.isOpen())
        return fail(EBADF);
    const std::uint64_t end = m_bufferAt + m_buffer.size();
    // Only bytes already written may be replaced, never the file extended. Subtracting instead of
    // adding offset and count avoids an overflow.
    if (offset > end || count > end - offset)
        return fail(EINVAL);
    const auto *in = static_cast<const char *>(data);
    // What is still held back changes in place; only the rest goes out again.
    if (offset < m_bufferAt) {
        // With the buffer starting at 1000, 8 bytes for offset 996 are split: 4 go to the file
        // through writeAt(), 4 into the start of the buffer.
        const std::size_t out = std::size_t(std::min<std::uint64_t>(count, m_bufferAt - offset));
        if (!m_writer.writeAt(offset, in, out))
            return fail(m_writer.error());
        in += out;
        offset += out;
        count -= out;
    }
    if (count > 0)
        std::memcpy(m_buffer.data() + (offset - m_bufferAt), in, count);
    return true;
}

bool PdbFile::close()
{
    if (!isOpen())
        return true;
    // Open without the writer means reading. The descriptor is closed and forgotten before a fault
    // is applied, so even a failed close leaves the object ready for another file.
    if (!m_writer.isOpen()) {
        m_buffer.clear();
        m_bufferAt = m_position = 0;
        const int result = ::close(m_fd);
        const int error = errno;
        m_fd = -1;
        if (Injected(PdbFileFault::Op::Close))
            return fail(Faults().fault.errorNumber);
        return result == 0 ? true : fail(error);
    }
    int error = 0;
    if (!flush())
        error = m_lastError;
    else if (Injected(PdbFileFault::Op::Close) || Injected(PdbFileFault::Op::Rename))
        error = Faults().fault.errorNumber;
    if (error != 0) {
        // Nothing is committed after a failed flush or an injected fault. The first error is the
        // one reported, whatever the discard returns.
        m_writer.discard();
        return fail(error);
    }
    return m_writer.commit() || fail(m_writer.error());
}

bool PdbFile::discard()
{
    if (!isOpen())
        return true;
    if (!m_writer.isOpen())
        return close();
    m_buffer.clear();
    return m_writer.discard() || fail(m_writer.error());
}

} // namespace corvane
