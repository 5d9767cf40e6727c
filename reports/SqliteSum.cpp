#include "SqliteSum.h"

#include "core/sys/DbError.h"

#include <cstdlib>

namespace quellix {

void SqliteSum::addText(const SqliteValue &v)
{
    // SQLite takes a text that reads as an integer for that integer, and
    // anything else for the number its beginning reads as (0 when none).
    const QByteArray bytes = v.bytes().trimmed();
    bool whole = false;
    const qint64 i = bytes.toLongLong(&whole);
    if (whole)
        addInt(i);
    else
        addReal(std::strtod(bytes.constData(), nullptr));
}

SqliteValue SqliteSum::result() const
{
    if (m_count == 0)
        return {};
    if (m_overflow)
        throw DbError(QStringLiteral("integer overflow"));
    return m_approx ? SqliteValue::OfReal(m_real) : SqliteValue::OfInt(m_int);
}

} // namespace quellix
