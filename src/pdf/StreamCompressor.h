// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvane {

// Deflates streams on a few threads and gives them back in the order they
// came in, so that the file is the same bytes whatever the threads did.
// Only the thread that pushes may take.
class StreamCompressor {
public:
    // zlib's fastest: on page text the higher levels take three times as long
    // for a file 4% smaller.
    static constexpr int kLevel = 1;

    StreamCompressor(int threads, int level);
    ~StreamCompressor();
    StreamCompressor(const StreamCompressor &) = delete;
    StreamCompressor &operator=(const StreamCompressor &) = delete;

    // Waits while too many streams are in flight, so memory stays bounded.
    void push(std::string raw);
    // The oldest stream as a zlib stream; false when none is pushed, or when it
    // is not done yet and `wait` is false.
    bool take(QByteArray *zlib, bool wait);
    std::size_t pending() const;

private:
    struct Job {
        std::string raw;
        QByteArray zlib;
        bool done = false;
    };
    void run();

    const int m_level;
    const std::size_t m_limit;
    mutable std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<std::shared_ptr<Job>> m_jobs; // in order, taken from the front
    std::size_t m_started = 0;               // of m_jobs, the ones a thread has begun
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

} // namespace corvane
