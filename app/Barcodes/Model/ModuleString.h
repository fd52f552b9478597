#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

// A linear symbol as the engine hands it to the views: one byte per module, '1' for a bar (dark)
// module and '0' for a space (light) module, leftmost module first. Its length is the number of
// modules.
using ModuleString = QByteArray;

// Writes a module string into one buffer sized beforehand: encoders that know their symbol's
// length (or a bound of it) pay one allocation and no per-append bookkeeping. Writing past the
// reserved length still works; the buffer then grows.
class ModuleWriter
{
public:
    explicit ModuleWriter(qsizetype reserved)
        : m_modules(std::max<qsizetype>(reserved, 1), Qt::Uninitialized)
        , m_begin(m_modules.data())
        , m_next(m_begin)
        , m_end(m_begin + m_modules.size())
    {
    }

    void append(QByteArrayView more)
    {
        if (more.size() > m_end - m_next)
            grow(more.size());
        if (!more.isEmpty())
            m_next = std::copy_n(more.data(), more.size(), m_next);
    }
    // A table's pattern of a length known at compile time: copied without a call.
    template<std::size_t Length>
    void append(const std::array<char, Length>& pattern)
    {
        if (qsizetype(Length) > m_end - m_next)
            grow(qsizetype(Length));
        std::memcpy(m_next, pattern.data(), Length);
        m_next += Length;
    }
    // count modules of one kind, '1' or '0'.
    void fill(qsizetype count, char module)
    {
        if (count > m_end - m_next)
            grow(count);
        if (count > 0)
            m_next = std::fill_n(m_next, count, module);
    }
    qsizetype size() const { return m_next - m_begin; }
    // The modules written; the writer is empty afterwards.
    ModuleString take()
    {
        m_modules.truncate(size());
        m_begin = m_next = m_end = nullptr;
        return std::exchange(m_modules, ModuleString());
    }

private:
    void grow(qsizetype more)
    {
        const qsizetype written = size();
        m_modules.resize(std::max(2 * m_modules.size(), written + more));
        m_begin = m_modules.data();
        m_next = m_begin + written;
        m_end = m_begin + m_modules.size();
    }

    ModuleString m_modules;
    char* m_begin;
    char* m_next;
    char* m_end;
};
