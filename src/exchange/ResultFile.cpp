/*
 * Writes an export so that a regular target file is replaced only by a complete one. After open,
 * write sends the data to a temporary file in the target's folder, and commit renames it over the
 * target. Pipes and devices are written directly. An error in write is kept in m_error and
 * reported by commit, so callers must check commit.
 */
#include "exchange/ResultFile.h"

#include "platform/Cleanup.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

bool WriteAll(int fd, const char *data, std::size_t size, int *error)
{
    // write may take fewer bytes than asked, so the rest is sent again; a call broken off by a
    // signal is repeated.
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

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

ResultFile::ResultFile(const QString &path) : m_path(path), m_target(QFile::encodeName(path)) {}

ResultFile::~ResultFile()
{
    // A descriptor still open here means that commit was not reached, so the unfinished temporary
    // goes.
    if (m_fd >= 0) {
        ::close(m_fd);
        if (!m_direct)
            ::unlink(m_temp.constData());
    }
    KeepOnSignal(m_temp.toStdString());
}

bool ResultFile::failed(int error)
{
    m_errorText = QStringLiteral("Could not write %1: %2").arg(m_path, ErrorText(error));
    return false;
}

bool ResultFile::open()
{
    // A pipe or a device (-o /dev/stdout) is written into as it is.
    struct stat existing {};
    if (::stat(m_target.constData(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
        !S_ISDIR(existing.st_mode)) {
        m_fd = ::open(m_target.constData(), O_WRONLY | O_CLOEXEC);
        if (m_fd < 0)
            return failed(errno);
        m_direct = true;
        return true;
    }
    // The temporary shares the target's folder because rename cannot cross file systems:
    // "out/a.csv" gives "out/", "a.csv" an empty folder.
    const qsizetype slash = m_target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : m_target.left(slash + 1);
    RemoveStaleTemporaries(folder.toStdString());
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temp = QByteArray::fromStdString(TemporaryName(folder.toStdString(), ++counter));
        // O_EXCL fails on a name already taken instead of opening that file; the next number is
        // then tried.
        m_fd = ::open(m_temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            break;
        if (errno != EEXIST)
            return failed(errno);
    }
    if (m_fd < 0)
        return failed(EEXIST);
    RemoveOnSignal(m_temp.toStdString());
    struct stat info {};
    // The rename puts a new file in place of the old, so the old one's permissions are copied.
    if (::stat(m_target.constData(), &info) == 0)
        ::fchmod(m_fd, info.st_mode & 07777);
    return true;
}

void ResultFile::write(const char *data, std::size_t size)
{
    if (m_fd >= 0 && m_error == 0)
        WriteAll(m_fd, data, size, &m_error);
}

QString ResultFile::writtenPath() const
{
    return m_direct ? m_path : QFile::decodeName(m_temp);
}

bool ResultFile::commit()
{
    if (m_fd < 0)
        return false;
    int error = m_error;
    if (m_direct) {
        if (::close(m_fd) != 0 && error == 0)
            error = errno;
        m_fd = -1;
        return error == 0 || failed(error);
    }
    // A text export is a copy of a database that stays as it was: its bytes
    // are sent to the disk at once, but not waited for as a save waits.
    if (error == 0)
        ::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    // Closing can report a late write error, so it must come before the rename.
    if (::close(m_fd) != 0 && error == 0)
        error = errno;
    m_fd = -1;
    if (error == 0 && std::rename(m_temp.constData(), m_target.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(m_temp.constData());
        return failed(error);
    }
    return true;
}

} // namespace corvane
