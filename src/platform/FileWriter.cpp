// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileWriter.h"

#include "platform/Cleanup.h"
#include "platform/HeldLock.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

constexpr std::string_view kPrefix = ".corvane-";
constexpr std::string_view kSuffix = ".tmp";

std::string FolderOf(const std::string &name)
{
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// The file a write must replace: name itself, or where its symbolic links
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

// What the target is, when a rename must not replace it. Opening a pipe or a
// device to find out could block, so only its kind is looked at.
FileWriter::Refusal KindRefused(mode_t mode)
{
    if (S_ISDIR(mode))
        return FileWriter::Refusal::Folder;
    if (S_ISFIFO(mode))
        return FileWriter::Refusal::Pipe;
    if (S_ISSOCK(mode))
        return FileWriter::Refusal::Socket;
    if (!S_ISREG(mode))
        return FileWriter::Refusal::Device;
    return FileWriter::Refusal::None;
}

// ".corvane-", digits, "-", digits, ".tmp": a file of another naming is
// someone else's, whatever it holds.
bool OfOurNaming(std::string_view name)
{
    if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) ||
        !name.ends_with(kSuffix))
        return false;
    const std::string_view middle =
        name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    const std::size_t dash = middle.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == middle.size())
        return false;
    for (std::size_t i = 0; i < middle.size(); ++i) {
        if (i != dash && (middle[i] < '0' || middle[i] > '9'))
            return false;
    }
    return true;
}

bool WriteAll(int fd, const char *data, std::size_t size, int *error)
{
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        data += put;
        size -= std::size_t(put);
    }
    return true;
}

bool WriteAllAt(int fd, std::uint64_t offset, const char *data, std::size_t size, int *error)
{
    while (size > 0) {
        const ssize_t put = ::pwrite(fd, data, size, off_t(offset));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        data += put;
        offset += std::uint64_t(put);
        size -= std::size_t(put);
    }
    return true;
}

} // namespace

FileWriter::~FileWriter()
{
    discard();
}

bool FileWriter::fail(int error, Refusal refusal)
{
    m_error = error;
    m_refusal = refusal;
    return false;
}

bool FileWriter::open(const std::string &target)
{
    if (isOpen())
        return fail(EBUSY);
    m_error = 0;
    m_refusal = Refusal::None;
    if (target.empty())
        return fail(ENOENT);
    std::string resolved;
    int linkError = 0;
    if (!ResolveLinks(target, &resolved, &linkError))
        return fail(linkError);

    struct stat existing {};
    const bool exists = ::stat(resolved.c_str(), &existing) == 0;
    if (exists) {
        if (const Refusal kind = KindRefused(existing.st_mode); kind != Refusal::None)
            return fail(kind == Refusal::Folder ? EISDIR : EINVAL, kind);
        // What writing the file itself would refuse, a rename must not do.
        if (::access(resolved.c_str(), W_OK) != 0)
            return fail(errno);
    }

    static std::atomic<unsigned> counter = 0;
    const std::string folder = FolderOf(resolved);
    RemoveStale(folder);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = folder + std::string(kPrefix) + std::to_string(::getpid()) + "-" +
                           std::to_string(++counter) + std::string(kSuffix);
        int fd = -1;
        {
            const SignalsHeld held;
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0)
                RemoveOnSignal(temp);
        }
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            const int error = errno;
            if (exists && (error == EACCES || error == EPERM || error == EROFS))
                return fail(error, Refusal::FolderNotWritable);
            return fail(error);
        }
        // A file system without locks gets none; nothing is then ever found
        // stale there either.
        HoldLock(fd);
        if (!StillNamed(fd, temp)) {
            // Taken for a leftover in the instant before the lock.
            ::close(fd);
            KeepOnSignal(temp);
            continue;
        }
        if (exists) {
            // The owner first: a change of owner clears the set-ID bits.
            if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
                [[maybe_unused]] const int group = ::fchown(fd, uid_t(-1), existing.st_gid);
            }
            ::fchmod(fd, existing.st_mode & 07777);
        }
        m_fd = fd;
        m_target = std::move(resolved);
        m_temp = std::move(temp);
        return true;
    }
    return fail(EEXIST);
}

bool FileWriter::write(const void *data, std::size_t size)
{
    if (!isOpen())
        return fail(EBADF);
    // The first failure stays: a file with a gap must never be committed.
    if (m_error != 0)
        return false;
    return WriteAll(m_fd, static_cast<const char *>(data), size, &m_error);
}

bool FileWriter::writeAt(std::uint64_t offset, const void *data, std::size_t size)
{
    if (!isOpen())
        return fail(EBADF);
    if (m_error != 0)
        return false;
    if (offset > std::uint64_t(std::numeric_limits<off_t>::max()) - size)
        return fail(EINVAL);
    return WriteAllAt(m_fd, offset, static_cast<const char *>(data), size, &m_error);
}

bool FileWriter::commit()
{
    return finish(true);
}

bool FileWriter::discard()
{
    return finish(false);
}

bool FileWriter::finish(bool keep)
{
    if (!isOpen())
        return !keep || fail(m_error != 0 ? m_error : EBADF);
    int error = keep ? m_error : 0;
    // The data must be on the disk before the rename makes it the target.
    if (keep && error == 0 && ::fsync(m_fd) != 0)
        error = errno;
    // The lock stays with a second descriptor until the name is gone, so no
    // other writer takes the file for a leftover between close and rename;
    // the close itself may report a write that failed late.
    const int holder = ::dup(m_fd);
    if (::close(m_fd) != 0 && error == 0 && keep)
        error = errno;
    m_fd = -1;
    if (keep && error == 0 && std::rename(m_temp.c_str(), m_target.c_str()) != 0)
        error = errno;
    if (!keep || error != 0)
        ::unlink(m_temp.c_str());
    if (holder >= 0)
        ::close(holder);
    KeepOnSignal(m_temp);
    m_temp.clear();
    if (keep && error == 0)
        error = SyncFolderOf(m_target);
    m_target.clear();
    if (!keep) {
        m_error = 0;
        return true;
    }
    return error == 0 || fail(error);
}

void FileWriter::RemoveStale(const std::string &folder)
{
    DIR *dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (!OfOurNaming(name))
            continue;
        const std::string path = folder + std::string(name);
        const int fd = LockIfStale(path);
        if (fd < 0)
            continue;
        ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

// The rename is in the folder's own data: only once that is on the disk does
// a power cut keep the new name. Some file systems cannot sync a folder and
// say so; there is nothing more to do then.
int SyncFolderOf(const std::string &path)
{
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    int error = 0;
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EROFS)
        error = errno;
    ::close(fd);
    return error;
}

} // namespace corvane
