// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PrivateFolder.h"

#include "platform/Cleanup.h"
#include "platform/HeldLock.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

constexpr const char *kLockName = "/.lock";

// Also what a cleaner uses: a folder whose lock file went (an interrupted
// run removes its files first) gets one, so it can be found stale.
int OpenLock(const std::string &lockPath, bool wait)
{
    const int fd =
        ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat info {};
    // Where the file system has no locks, the maker goes on without one, and
    // no cleaner can take its folder for a leftover either.
    bool locked = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (locked && wait)
        HoldLock(fd);
    else if (locked)
        locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!locked || !StillNamed(fd, lockPath)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The folder's files, then the folder; the lock file last, so that no new
// run takes the folder while it goes.
void RemoveFolder(const std::string &folder)
{
    if (DIR *dir = ::opendir(folder.c_str())) {
        std::vector<std::string> names;
        while (const dirent *entry = ::readdir(dir)) {
            const std::string_view name(entry->d_name);
            if (name != "." && name != ".." && name != std::string_view(kLockName).substr(1))
                names.emplace_back(name);
        }
        ::closedir(dir);
        for (const std::string &name : names)
            ::unlink((folder + "/" + name).c_str());
    }
    ::unlink((folder + kLockName).c_str());
    ::rmdir(folder.c_str());
}

} // namespace

PrivateFolder::~PrivateFolder()
{
    if (m_lock < 0)
        return;
    RemoveFolder(m_path);
    ::close(m_lock);
    KeepOnSignal(m_path + kLockName);
    KeepOnSignal(m_path);
}

bool PrivateFolder::make(const std::string &parent, const std::string &prefix)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = parent + "/" + prefix + "XXXXXX";
        const SignalsHeld held;
        if (::mkdtemp(path.data()) == nullptr) {
            m_error = errno;
            return false;
        }
        const std::string lockPath = path + kLockName;
        RemoveOnSignal(lockPath);
        RemoveOnSignal(path);
        const int lock = OpenLock(lockPath, true);
        if (lock < 0) {
            // A cleaner took the new folder for a leftover in the instant
            // before the lock; it is gone or going.
            KeepOnSignal(lockPath);
            KeepOnSignal(path);
            ::rmdir(path.c_str());
            continue;
        }
        m_path = std::move(path);
        m_lock = lock;
        return true;
    }
    m_error = EEXIST;
    return false;
}

void PrivateFolder::RemoveStale(const std::string &parent, const std::string &prefix)
{
    DIR *dir = ::opendir(parent.c_str());
    if (dir == nullptr)
        return;
    std::vector<std::string> folders;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix))
            folders.push_back(parent + "/" + std::string(name));
    }
    ::closedir(dir);
    for (const std::string &folder : folders) {
        struct stat info {};
        if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != ::geteuid())
            continue;
        const int lock = OpenLock(folder + kLockName, false);
        if (lock < 0)
            continue;
        RemoveFolder(folder);
        ::close(lock);
    }
}

} // namespace corvane
