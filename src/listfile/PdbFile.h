// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileWriter.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// A failure to inject into PdbFile operations (tests, fuzzing): the call-th
// call of op fails with errorNumber, and writes stop once writeLimit bytes
// went out in all (the write that crosses the limit puts out what fits,
// then fails). Counting starts when the fault is set.
struct PdbFileFault {
    enum class Op { None, Open, Create, Size, Seek, Read, Write, Close, Rename };
    Op op = Op::None;
    int call = 1;
    int errorNumber = 5; // EIO
    std::int64_t writeLimit = -1;
};

// Byte-level access to a PDB file, with the operating system's error number
// of the last failed call kept as lastError(). A file created for writing
// goes through the program's one FileWriter: close() moves it over the target
// only after a complete write, so a failed save leaves the previous file as
// it was.
//
// Reads and writes are logical: they go through a buffer, so that a file of
// many small pieces costs a few system calls. Injected faults count these
// logical calls; a failure of the system shows at the call that reaches it.
class PdbFile {
public:
    PdbFile() = default;
    ~PdbFile(); // discards an unfinished file
    PdbFile(const PdbFile &) = delete;
    PdbFile &operator=(const PdbFile &) = delete;

    bool openForReading(const std::string &name);
    // Replaces name when closed, keeping its permission bits and owner; when
    // name is a symbolic link, the file it leads to is replaced and the link
    // stays. A pipe, a device or a folder is refused, and so is a file whose
    // folder takes no new file.
    bool create(const std::string &name);
    bool isOpen() const { return m_fd >= 0 || m_writer.isOpen(); }

    bool size(std::uint64_t *bytes);
    bool seek(std::uint64_t offset);
    // Exactly count bytes; a short read fails, shortRead() tells it apart
    // and lastError() keeps its value, as no call of the system failed.
    bool read(void *buffer, std::size_t count);
    bool shortRead() const { return m_shortRead; }
    // The last create() found something else than a regular file there.
    bool notRegular() const { return m_notRegular; }
    // The last create() found the file in a folder that takes no new file:
    // a save there could not replace it whole.
    bool folderNotWritable() const { return m_folderNotWritable; }
    bool write(const void *data, std::size_t count);
    // The text and a NUL after it, in one write.
    bool writeText(std::string_view text);
    // Replaces count bytes already written, from offset on; one write for
    // the faults, which never count its bytes against writeLimit, as they
    // take no more room.
    bool rewrite(std::uint64_t offset, const void *data, std::size_t count);

    // Reading: closes. Writing: flushes, closes and renames over the target;
    // on failure the temporary file is removed and the target is untouched.
    bool close();
    // Writing: closes and removes the temporary file without touching the
    // target. Reading: closes.
    bool discard();

    int lastError() const { return m_lastError; }
    const std::string &temporaryName() const { return m_writer.temporaryName(); }

    static void setFault(const PdbFileFault &fault);
    static void clearFault() { setFault(PdbFileFault()); }

private:
    bool fail(int errorNumber);
    bool fill(std::uint64_t offset, std::size_t count);
    bool put(std::span<const std::string_view> pieces);
    bool flush();

    int m_fd = -1; // reading
    FileWriter m_writer;
    int m_lastError = 0;
    bool m_shortRead = false;
    bool m_notRegular = false;
    bool m_folderNotWritable = false;
    std::uint64_t m_position = 0;   // the logical position of reading
    std::uint64_t m_bufferAt = 0;   // the file offset of m_buffer[0], reading or writing
    std::uint64_t m_sizeAtOpen = 0; // what a read-ahead may take at most
    std::vector<char> m_buffer;     // read ahead, or written but not yet put out
};

} // namespace corvane
