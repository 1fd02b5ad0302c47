// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliOutput.h"
#include "CliSession.h"
#include "Commands.h"

#include "format/PdbCheck.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::cli {

namespace {

// Checks one database in two passes. The first goes through CliSession with a visitor that drops
// every record, so the ordinary reader's notices are printed and a file it cannot load ends the
// command there. The second copies the raw bytes into memory and hands them to CheckPdb, whose
// findings become the output lines and decide the exit status.
const char kUsage[] = "Usage: corvane-cli check FILE.pdb\n"
                      "\n"
                      "Reads the database as the window's Open does and reports what is\n"
                      "malformed, also where Open reads past it: record offsets that do not\n"
                      "ascend or lie outside the file, records shorter than 3 bytes or larger\n"
                      "than 4400, field offsets outside their record, fields that start inside\n"
                      "another field's text, records that run into the AppInfo block, texts\n"
                      "without their NUL or longer than their field. Exit status 0 only for a\n"
                      "sound file.";

} // namespace

int RunCheck(const QStringList &arguments)
{
    CliArguments args;
    if (const int status = ParseCommand(arguments, {}, 1, kUsage, &args); status >= 0)
        return status;
    const QString path = args.positional[0];
    {
        // Does nothing with the records; the read is wanted only for its notices and its result.
        struct Ignoring : ListVisitor {
            void record(const WorkRecord &) override {}
        } ignoring;
        CliSession session;
        if (!session.read(path, ignoring))
            return kExitFailure;
    }
    // The whole file for the checker, read into memory whose pages are made
    // in one go rather than one fault at a time.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // The test stops at a failed open, so fstat never sees a bad descriptor and errno still
    // belongs to the call that failed.
    int error = fd < 0 || ::fstat(fd, &info) != 0 ? errno : 0;
    const std::size_t size = error == 0 ? std::size_t(info.st_size) : 0;
    // mmap refuses a length of zero, so an empty file gets no mapping.
    void *memory = size > 0 ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0)
                            : nullptr;
    // mmap reports failure as MAP_FAILED, not null; made null here, memory can be tested plainly
    // further down.
    if (memory == MAP_FAILED) {
        error = errno;
        memory = nullptr;
    }
    std::size_t got = 0;
    // pread may return less than asked: of 10000 bytes a first call may bring 4096, and the next
    // then asks for 5904 at offset 4096.
    while (error == 0 && got < size) {
        const ssize_t n = ::pread(fd, static_cast<char *>(memory) + got, size - got, off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            break; // a file that shrank is checked as far as it goes
        }
        got += std::size_t(n);
    }
    if (fd >= 0)
        ::close(fd);
    if (error != 0) {
        if (memory)
            ::munmap(memory, size);
        PrintError(QStringLiteral("Could not read %1: %2")
                       .arg(path, QString::fromLocal8Bit(std::strerror(error))));
        return kExitFailure;
    }
    // Gives the checker a valid address to go with length 0 when nothing was mapped.
    static const std::uint8_t kNothing = 0;
    const std::vector<PdbFinding> findings =
        CheckPdb(memory ? static_cast<const std::uint8_t *>(memory) : &kNothing, got);
    // Unmaps size, the length mapped, not got, which may be smaller.
    if (memory)
        ::munmap(memory, size);
    for (const PdbFinding &finding : findings)
        PrintOut(QString::fromStdString(finding.text));
    if (!findings.empty()) {
        PrintOut(QStringLiteral("%1: %2 problem(s) found.").arg(path).arg(findings.size()));
        return kExitFailure;
    }
    PrintOut(QStringLiteral("%1: no problems found.").arg(path));
    return kExitOk;
}

} // namespace corvane::cli
