// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/StreamCompressor.h"

#include <algorithm>

namespace corvane {

// Compresses buffers on worker threads and hands the results back in push order. push() queues a
// job, run() claims jobs from the oldest on and compresses them with the lock released, and take()
// removes only the front one. m_started is the index of the next unclaimed job; m_mutex guards it
// and the queue. With 2 threads the limit is 8 jobs, and a count of 0 or less gives one thread.
StreamCompressor::StreamCompressor(int threads, int level)
    : m_level(level), m_limit(std::size_t(std::max(threads, 1)) * 4)
{
    for (int i = 0; i < std::max(threads, 1); ++i)
        m_threads.emplace_back([this] { run(); });
}

StreamCompressor::~StreamCompressor()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_work.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

void StreamCompressor::push(std::string raw)
{
    auto job = std::make_shared<Job>();
    job->raw = std::move(raw);
    std::unique_lock lock(m_mutex);
    // A finished front job ends the wait too: only the pushing thread may take it, so waiting for
    // room would then never end.
    m_done.wait(lock, [this] { return m_jobs.size() < m_limit || m_jobs.front()->done; });
    m_jobs.push_back(std::move(job));
    lock.unlock();
    m_work.notify_one();
}

bool StreamCompressor::take(QByteArray *zlib, bool wait)
{
    std::unique_lock lock(m_mutex);
    if (m_jobs.empty())
        return false;
    if (wait)
        m_done.wait(lock, [this] { return m_jobs.front()->done; });
    else if (!m_jobs.front()->done)
        return false;
    *zlib = std::move(m_jobs.front()->zlib);
    m_jobs.pop_front();
    // Indexes shift down with the front gone: with 3 jobs and 2 started, the next unclaimed one
    // moves from index 2 to 1.
    --m_started;
    return true;
}

std::size_t StreamCompressor::pending() const
{
    std::lock_guard lock(m_mutex);
    return m_jobs.size();
}

void StreamCompressor::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return m_stop || m_started < m_jobs.size(); });
        // Jobs not yet begun are dropped at destruction; one being compressed is finished first.
        if (m_stop)
            return;
        std::shared_ptr<Job> job = m_jobs[m_started++];
        lock.unlock();
        // qCompress gives nothing for nothing; a blank keeps the stream valid.
        if (job->raw.empty())
            job->raw.push_back(' ');
        QByteArray zlib = qCompress(reinterpret_cast<const uchar *>(job->raw.data()),
                                    qsizetype(job->raw.size()), m_level);
        zlib.remove(0, 4); // Qt's own length prefix
        std::string().swap(job->raw);
        lock.lock();
        job->zlib = std::move(zlib);
        job->done = true;
        m_done.notify_all();
    }
}

} // namespace corvane
