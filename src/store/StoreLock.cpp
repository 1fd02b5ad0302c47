// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/StoreLock.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace corvane {

namespace {

// Past the bytes SQLite locks (0x40000000 and the 511 after it), so that
// SQLite's locks and this one never meet.
constexpr off_t kHeldByte = 0x40000000 + 4096;

struct flock HeldByte(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kHeldByte;
    lock.l_len = 1;
    return lock;
}

} // namespace

int TakeStoreLock(int fd, bool exclusive)
{
    struct flock lock = HeldByte(exclusive ? F_WRLCK : F_RDLCK);
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return 0;
    return errno == EAGAIN || errno == EACCES ? EWOULDBLOCK : errno;
}

bool StoreHeldElsewhere(const std::string &fileName)
{
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct flock lock = HeldByte(F_RDLCK);
    const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

} // namespace corvane
