#include "listfile/PdbFile.h"

#include "platform/Cleanup.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace corvane {

namespace {

// Both small enough to stay in the processor's cache, so that their memory
// is touched once, and big enough for few system calls.
constexpr std::size_t kReadAhead = std::size_t(256) << 10;
constexpr std::size_t kWriteBehind = std::size_t(256) << 10;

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
    return ++state.calls == state.fault.call;
}

std::string FolderOf(const std::string &name)
{
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// The file a save must replace: name itself, or where its symbolic links
// lead, also when the last one dangles. Renaming over the link would turn it
// into a plain file and leave the file it points to stale.
bool ResolveLinks(const std::string &name, std::string *resolved, int *error)
{
    std::string current = name;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            *resolved = std::move(current);
            return true;
        }
        std::string target(std::size_t(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0) {
            *error = errno;
            return false;
        }
        if (std::size_t(length) >= target.size()) {
            *error = ENAMETOOLONG; // the link changed while it was read
            return false;
        }
        target.resize(std::size_t(length));
        current = target.starts_with('/') ? target : FolderOf(current) + target;
    }
    *error = ELOOP;
    return false;
}

} // namespace

PdbFile::~PdbFile()
{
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
    if (isOpen())
        return fail(EBUSY);
    if (Injected(PdbFileFault::Op::Open))
        return fail(Faults().fault.errorNumber);
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        return fail(error);
    }
    m_fd = fd;
    m_writing = false;
    m_buffer.clear();
    m_bufferAt = m_position = 0;
    m_sizeAtOpen = std::uint64_t(info.st_size);
    return true;
}

bool PdbFile::create(const std::string &name)
{
    if (isOpen())
        return fail(EBUSY);
    if (Injected(PdbFileFault::Op::Create))
        return fail(Faults().fault.errorNumber);
    if (name.empty())
        return fail(ENOENT);

    std::string resolved;
    int linkError = 0;
    if (!ResolveLinks(name, &resolved, &linkError))
        return fail(linkError);

    // Refuse what creating the target itself would refuse, so the rename at
    // the end cannot replace a folder or a file the user may not write.
    struct stat target {};
    const bool exists = ::stat(resolved.c_str(), &target) == 0;
    if (exists && S_ISDIR(target.st_mode))
        return fail(EISDIR);
    // The rename would put a plain file in place of a pipe or a device
    // (as root, even of /dev/null).
    m_notRegular = exists && !S_ISREG(target.st_mode);
    if (m_notRegular)
        return fail(EINVAL);
    if (exists && ::access(resolved.c_str(), W_OK) != 0)
        return fail(errno);

    static unsigned counter = 0;
    const std::string folder = FolderOf(resolved);
    RemoveStaleTemporaries(folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = TemporaryName(folder, ++counter);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            const int error = errno;
            // A folder that takes no new file may still hold a file we may
            // write (a shared folder): that file is then written in place.
            if (exists && (error == EACCES || error == EPERM || error == EROFS))
                return openInPlace(resolved, error);
            return fail(error);
        }
        if (exists) {
            ::fchmod(fd, target.st_mode & 07777);
            // Where the system allows it; a save by another user makes the
            // file theirs otherwise.
            [[maybe_unused]] const int owned = ::fchown(fd, target.st_uid, target.st_gid);
        }
        m_fd = fd;
        m_writing = true;
        m_buffer.clear();
        m_bufferAt = m_position = 0;
        m_target = std::move(resolved);
        m_tempName = std::move(temp);
        RemoveOnSignal(m_tempName);
        return true;
    }
    return fail(EEXIST);
}

bool PdbFile::openInPlace(const std::string &target, int folderError)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(folderError);
    m_fd = fd;
    m_writing = true;
    m_inPlace = true;
    m_buffer.clear();
    m_bufferAt = m_position = 0;
    m_target = target;
    m_tempName.clear();
    return true;
}

// In place, the old file is overwritten only once the whole new one is known
// and the disk has room for it.
int PdbFile::writeInPlace()
{
    struct stat info {};
    struct statvfs space {};
    if (::fstat(m_fd, &info) != 0 || ::fstatvfs(m_fd, &space) != 0)
        return errno;
    const auto old = std::uint64_t(info.st_size);
    const std::uint64_t needed = m_buffer.size() > old ? m_buffer.size() - old : 0;
    if (needed > std::uint64_t(space.f_bavail) * space.f_frsize)
        return ENOSPC;
    std::size_t done = 0;
    while (done < m_buffer.size()) {
        const ssize_t put =
            ::pwrite(m_fd, m_buffer.data() + done, m_buffer.size() - done, off_t(done));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += std::size_t(put);
    }
    if (::ftruncate(m_fd, off_t(m_buffer.size())) != 0)
        return errno;
    m_buffer.clear();
    return 0;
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
    if (m_position < m_bufferAt || m_position + count > end) {
        if (!fill(m_position, count))
            return false;
    }
    const std::size_t from = std::size_t(m_position - m_bufferAt);
    const std::size_t available = m_buffer.size() > from ? m_buffer.size() - from : 0;
    if (available < count) {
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
    std::size_t done = 0;
    while (done < m_buffer.size()) {
        const ssize_t put = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            m_buffer.clear();
            return fail(errno);
        }
        done += std::size_t(put);
    }
    m_buffer.clear();
    return true;
}

bool PdbFile::write(const void *data, std::size_t count)
{
    if (Injected(PdbFileFault::Op::Write))
        return fail(Faults().fault.errorNumber);
    FaultState &faults = Faults();
    bool limited = false;
    if (faults.fault.writeLimit >= 0 &&
        faults.written + std::int64_t(count) > faults.fault.writeLimit) {
        count = std::size_t(faults.fault.writeLimit - faults.written);
        limited = true;
    }
    const auto *in = static_cast<const char *>(data);
    if (m_buffer.capacity() < kWriteBehind + count)
        m_buffer.reserve(kWriteBehind + std::max<std::size_t>(count, 64 << 10));
    m_buffer.insert(m_buffer.end(), in, in + count);
    faults.written += std::int64_t(count);
    if (!m_inPlace && m_buffer.size() >= kWriteBehind && !flush())
        return false;
    if (limited) {
        // What fits goes out, as on a disk that filled up.
        if (!m_inPlace)
            flush();
        return fail(faults.fault.errorNumber);
    }
    return true;
}

bool PdbFile::close()
{
    if (!isOpen())
        return true;
    if (!m_writing) {
        m_buffer.clear();
        m_bufferAt = m_position = 0;
        const int result = ::close(m_fd);
        const int error = errno;
        m_fd = -1;
        if (Injected(PdbFileFault::Op::Close))
            return fail(Faults().fault.errorNumber);
        return result == 0 ? true : fail(error);
    }

    // The data must be on the disk before the rename makes it the target.
    int error = 0;
    if (m_inPlace) {
        error = Injected(PdbFileFault::Op::Close) ? Faults().fault.errorNumber : writeInPlace();
        if (error == 0 && ::fsync(m_fd) != 0)
            error = errno;
        if (::close(m_fd) != 0 && error == 0)
            error = errno;
        m_fd = -1;
        m_inPlace = false;
        m_writing = false;
        m_buffer.clear();
        return error == 0 ? true : fail(error);
    }
    if (!flush())
        error = m_lastError;
    else if (Injected(PdbFileFault::Op::Close))
        error = Faults().fault.errorNumber;
    else if (::fsync(m_fd) != 0)
        error = errno;
    if (::close(m_fd) != 0 && error == 0)
        error = errno;
    m_fd = -1;
    if (error == 0) {
        if (Injected(PdbFileFault::Op::Rename))
            error = Faults().fault.errorNumber;
        else if (std::rename(m_tempName.c_str(), m_target.c_str()) != 0)
            error = errno;
    }
    if (error != 0)
        ::unlink(m_tempName.c_str());
    KeepOnSignal(m_tempName);
    m_tempName.clear();
    m_writing = false;
    return error == 0 ? true : fail(error);
}

bool PdbFile::discard()
{
    if (!isOpen())
        return true;
    if (!m_writing)
        return close();
    m_buffer.clear();
    if (m_inPlace) {
        // Nothing of the new file was written yet.
        const int result = ::close(m_fd);
        m_fd = -1;
        m_inPlace = false;
        m_writing = false;
        return result == 0 ? true : fail(errno);
    }
    int error = 0;
    if (::close(m_fd) != 0)
        error = errno;
    m_fd = -1;
    if (::unlink(m_tempName.c_str()) != 0 && error == 0)
        error = errno;
    KeepOnSignal(m_tempName);
    m_tempName.clear();
    m_writing = false;
    return error == 0 ? true : fail(error);
}

} // namespace corvane
