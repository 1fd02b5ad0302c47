#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace corvane::cli {

// Everything the tool says goes out as UTF-8; errors and the messages of the
// import and export to standard error, results to standard output.
void PrintError(const QString &text);
// Collects what the tool says instead of writing it out (running the tool
// in-process); null pointers restore the standard streams.
void CaptureOutput(QByteArray *out, QByteArray *err);
void PrintOut(const QString &text);
bool WriteOut(const QByteArray &bytes);

// A file that an export writes piece by piece: a temporary file beside the
// target, renamed over it once complete and on the disk, so a failed export
// leaves the previous file as it was. Not committed, it is removed.
class ResultFile {
public:
    explicit ResultFile(const QString &path);
    ~ResultFile();
    ResultFile(const ResultFile &) = delete;
    ResultFile &operator=(const ResultFile &) = delete;

    bool open(); // reported on failure
    void write(const char *data, std::size_t size);
    bool commit(); // reported on failure

private:
    bool failed(int error);

    QString m_path;
    QByteArray m_target;
    QByteArray m_temp;
    int m_fd = -1;
    int m_error = 0;
    bool m_direct = false; // a pipe or a device, no temporary file
};

// Writes the bytes to path, or to standard output for an empty path; a file
// is replaced only once it is complete.
bool WriteResult(const QString &path, const QByteArray &bytes);

} // namespace corvane::cli
