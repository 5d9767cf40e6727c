#pragma once

#include "SqliteValue.h"

#include <QtGlobal>

namespace quellix {

// SQLite's sum() of the library the program links, value by value: integers
// add up exactly as long as only integers come, every value also goes into
// one running double in the order it arrives, and the sum is that double as
// soon as a single non-integer came. Adding in the very order the statement
// fed its sum gives the very bits the statement wrote; the tests hold this
// to the linked SQLite's own sum().
class SqliteSum
{
public:
    void add(const SqliteValue &v)
    {
        switch (v.kind()) {
        case SqliteValue::Null: return;
        case SqliteValue::Integer: addInt(v.integer()); return;
        case SqliteValue::Real: addReal(v.real()); return;
        default: addText(v); return;
        }
    }
    void addInt(qint64 v)
    {
        ++m_count;
        m_real += double(v);
        if (!m_approx && !m_overflow && __builtin_add_overflow(m_int, v, &m_int))
            m_overflow = true;
    }
    void addReal(double v)
    {
        ++m_count;
        m_real += v;
        m_approx = true;
    }
    // The sum: empty when nothing was added. An integer sum that overflowed
    // raises "integer overflow", as the statement failed.
    SqliteValue result() const;

private:
    void addText(const SqliteValue &v);

    double m_real = 0;
    qint64 m_int = 0;
    qint64 m_count = 0;
    bool m_approx = false;
    bool m_overflow = false;
};

} // namespace quellix
