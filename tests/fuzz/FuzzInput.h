#pragma once

// Splits one fuzzer input into the fields a harness needs, so the same harness runs under
// libFuzzer (clang) and under the corpus replay (any compiler).

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace Tavelin::Fuzz {

class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, size_t size)
        : m_bytes(reinterpret_cast<const char *>(data), qsizetype(size))
    {
    }

    bool atEnd() const { return m_at >= m_bytes.size(); }
    // The bytes up to the next NUL (or the end).
    QByteArray field()
    {
        const qsizetype end = m_bytes.indexOf('\0', m_at);
        const qsizetype stop = end < 0 ? m_bytes.size() : end;
        const QByteArray bytes = m_bytes.mid(m_at, stop - m_at);
        m_at = stop + 1;
        return bytes;
    }
    QString text() { return QString::fromUtf8(field()); }
    uint8_t byte()
    {
        if (atEnd())
            return 0;
        return uint8_t(m_bytes.at(m_at++));
    }
    QByteArray rest()
    {
        const QByteArray bytes = atEnd() ? QByteArray() : m_bytes.mid(m_at);
        m_at = m_bytes.size();
        return bytes;
    }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
};

// A broken invariant is a finding: abort so the fuzzer keeps the input.
inline void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace Tavelin::Fuzz
