// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace corvane {

// A growing text that is not zero-filled ahead of what is written into it:
// the export writes megabytes of it in small pieces.
class TextBuffer {
public:
    void reserve(std::size_t bytes);
    // At least bytes of room at the end; write there, then commit the end.
    char *room(std::size_t bytes)
    {
        if (m_capacity - m_size < bytes)
            grow(bytes);
        return m_data.get() + m_size;
    }
    void commit(const char *end) { m_size = std::size_t(end - m_data.get()); }
    void append(std::string_view text)
    {
        char *write = room(text.size());
        if (!text.empty())
            std::memcpy(write, text.data(), text.size());
        m_size += text.size();
    }
    void push_back(char c) { append(std::string_view(&c, 1)); }
    TextBuffer &operator+=(std::string_view text)
    {
        append(text);
        return *this;
    }
    void clear() { m_size = 0; }
    const char *data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }

private:
    void grow(std::size_t bytes);

    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// The export's texts straight from the database's Windows-1252 bytes, with
// the same result as decoding them to QString and writing that out.

// As UTF-8.
void AppendUtf8(TextBuffer &out, std::string_view ansi);
// One CSV field: quoted when it holds a comma, a quote or a line break, its
// quotes doubled.
void AppendCsvField(TextBuffer &out, std::string_view ansi);
// One JSON string, escaped as QJsonDocument writes it.
void AppendJsonString(TextBuffer &out, std::string_view ansi);

} // namespace corvane
