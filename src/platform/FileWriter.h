// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace corvane {

// Every file the program writes goes through this: a temporary file in the
// target's folder, written, synced, renamed over the target and the folder
// synced, so that a kill or a power cut at any moment leaves the old file or
// the new one. An existing target keeps its mode and, where the system
// allows it, its owner; a symbolic link keeps leading to the file it named,
// which is the one replaced (or made, when the link dangles). A hard link is
// broken: the name given gets the new file, other names keep the old one.
//
// The temporary file is locked for its whole life, so that the next writer
// in that folder tells a live one from what a killed writer left, whatever
// process or PID namespace either runs in.
class FileWriter {
public:
    // Why open refused the target; the target itself is never opened.
    enum class Refusal {
        None,
        Folder,
        Pipe,
        Device,
        Socket,
        FolderNotWritable, // the file exists, its folder takes no new file
    };

    FileWriter() = default;
    ~FileWriter(); // discards an unfinished file
    FileWriter(const FileWriter &) = delete;
    FileWriter &operator=(const FileWriter &) = delete;

    bool open(const std::string &target);
    bool isOpen() const { return m_fd >= 0; }
    bool write(const void *data, std::size_t size);
    // Replaces bytes that write() has already put out, from offset on.
    bool writeAt(std::uint64_t offset, const void *data, std::size_t size);
    // Syncs, closes, renames over the target and syncs the folder. On failure
    // the temporary file is gone and the target as it was.
    bool commit();
    // Closes and removes the temporary file; the target stays as it was.
    bool discard();

    int error() const { return m_error; } // the system's error number
    Refusal refusal() const { return m_refusal; }
    // Where a writer that opens the file by name itself puts the bytes.
    const std::string &temporaryName() const { return m_temp; }

    // Removes the temporary files of this naming in folder (ending in '/',
    // or empty for the current one) that no writer holds any more.
    static void RemoveStale(const std::string &folder);

private:
    bool fail(int error, Refusal refusal = Refusal::None);
    bool finish(bool keep);

    int m_fd = -1;
    int m_error = 0;
    Refusal m_refusal = Refusal::None;
    std::string m_target; // the file the links lead to
    std::string m_temp;
};

// Syncs the folder that holds path, so that a name made, renamed or removed
// there survives a power cut. The system's error number, 0 when done or when
// the file system cannot sync a folder.
int SyncFolderOf(const std::string &path);

} // namespace corvane
