#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace corvane {

// A file that an export writes piece by piece: a temporary file beside the
// target, renamed over it once complete, so a failed export leaves the
// previous file as it was. Not committed, it is removed.
class ResultFile {
public:
    explicit ResultFile(const QString &path);
    ~ResultFile();
    ResultFile(const ResultFile &) = delete;
    ResultFile &operator=(const ResultFile &) = delete;

    bool open();
    void write(const char *data, std::size_t size);
    // Where a writer that opens the file by name itself (Qt's printer)
    // writes before the commit: the temporary file, or the target itself
    // when that is a pipe or a device.
    QString writtenPath() const;
    bool commit();
    // What went wrong, naming the file, after open or commit failed.
    const QString &errorText() const { return m_errorText; }

private:
    bool failed(int error);

    QString m_path;
    QByteArray m_target;
    QByteArray m_temp;
    int m_fd = -1;
    int m_error = 0;
    bool m_direct = false; // a pipe or a device, no temporary file
    QString m_errorText;
};

} // namespace corvane
