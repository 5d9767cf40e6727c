/*
 * Turns Qt variants into tagged values and back, and puts any two of them in one total order by
 * kind first and content second. Of() picks the kind that Compare() later ranks, so a cell's
 * variant type decides where it sorts. The condition tests at the end go through the same
 * Compare(), so they agree with the ordering.
 */
#include "SqliteValue.h"

#include <QString>

#include <algorithm>
#include <cstring>

namespace quellix {

namespace {

// An integer against a real, as SQLite compares them: through the wider
// type, so a large integer is not rounded to the real's precision first.
int compareIntReal(qint64 i, double r)
{
    const long double x = static_cast<long double>(i);
    if (x < r)
        return -1;
    if (x > r)
        return 1;
    return 0;
}

int compareBytes(const QByteArray &a, const QByteArray &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    // memcmp compares bytes as unsigned, so UTF-8 texts order by code point, without locale or
    // case folding.
    const int c = n > 0 ? std::memcmp(a.constData(), b.constData(), std::size_t(n)) : 0;
    if (c != 0)
        return c < 0 ? -1 : 1;
    // With an equal common prefix the shorter one comes first: "ab" before "abc".
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

} // namespace

SqliteValue SqliteValue::OfInt(qint64 v)
{
    SqliteValue s;
    s.m_kind = Integer;
    s.m_int = v;
    return s;
}

SqliteValue SqliteValue::OfReal(double v)
{
    SqliteValue s;
    s.m_kind = Real;
    s.m_real = v;
    return s;
}

SqliteValue SqliteValue::Of(const QVariant &v)
{
    // Must precede the type switch: a null variant can still carry a type and would otherwise
    // become 0 or an empty text.
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return OfInt(v.toLongLong());
    case QMetaType::ULongLong:
        return OfInt(qint64(v.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return OfReal(v.toDouble());
    case QMetaType::QByteArray: {
        SqliteValue s;
        s.m_kind = Blob;
        s.m_bytes = v.toByteArray();
        return s;
    }
    // Strings land here, as does every type not listed above, held as the UTF-8 of its toString().
    default: {
        SqliteValue s;
        s.m_kind = Text;
        s.m_bytes = v.toString().toUtf8();
        return s;
    }
    }
}

QVariant SqliteValue::toVariant() const
{
    switch (m_kind) {
    case Null: return QVariant();
    case Integer: return QVariant(qlonglong(m_int));
    case Real: return QVariant(m_real);
    case Text: return QVariant(QString::fromUtf8(m_bytes));
    case Blob: return QVariant(m_bytes);
    }
    return QVariant();
}

int SqliteValue::Compare(const SqliteValue &a, const SqliteValue &b)
{
    // Empty < numbers < texts < blobs.
    const auto rank = [](Kind k) { return k == Null ? 0 : k == Integer || k == Real ? 1 : k == Text ? 2 : 3; };
    const int ra = rank(a.m_kind), rb = rank(b.m_kind);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 0: return 0;
    case 1:
        if (a.m_kind == Integer && b.m_kind == Integer)
            return a.m_int < b.m_int ? -1 : a.m_int > b.m_int ? 1 : 0;
        if (a.m_kind == Real && b.m_kind == Real)
            return a.m_real < b.m_real ? -1 : a.m_real > b.m_real ? 1 : 0;
        if (a.m_kind == Integer)
            return compareIntReal(a.m_int, b.m_real);
        // compareIntReal takes the integer first, so the sign is flipped: for 2.5 against 3 it
        // returns 1 and this gives -1.
        return -compareIntReal(b.m_int, a.m_real);
    default: return compareBytes(a.m_bytes, b.m_bytes);
    }
}

bool SqliteValue::is(qint64 n) const
{
    return isNumber() && Compare(*this, OfInt(n)) == 0;
}

bool SqliteValue::notZero() const
{
    // The text "0" answers true, because its rank 2 differs from a number's rank 1 before any
    // content is read.
    return !isNull() && Compare(*this, OfInt(0)) != 0;
}

bool SqliteValue::aboveZero() const
{
    return !isNull() && Compare(*this, OfInt(0)) > 0;
}

} // namespace quellix
