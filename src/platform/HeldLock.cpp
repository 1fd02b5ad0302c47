// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/HeldLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

// Works with flock, whose lock belongs to the open file and not to its name, so LockIfStale
// compares the two once it holds the lock.
bool HoldLock(int fd)
{
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

int LockIfStale(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    // Another cleaner may unlink the file between the open and the lock, so the name is tested
    // last.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        !StillNamed(fd, path)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool StillNamed(int fd, const std::string &path)
{
    struct stat open {};
    struct stat named {};
    // Inode numbers repeat across devices, so both must match.
    return ::fstat(fd, &open) == 0 && open.st_nlink > 0 && ::lstat(path.c_str(), &named) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

} // namespace corvane
