#pragma once

#include <QByteArray>
#include <QVariant>

namespace quellix {

// One value as SQLite holds it (empty, integer, real, text or blob), ordered
// and compared as SQLite orders a GROUP BY or a DISTINCT: empty first, then
// numbers by value (an integer and a real of the same value are equal), then
// texts by their bytes, then blobs. Lets a rebuild group and sort rows in C++
// exactly as its statement did.
class SqliteValue
{
public:
    enum Kind : quint8 { Null, Integer, Real, Text, Blob };

    SqliteValue() = default;
    static SqliteValue OfInt(qint64 v);
    static SqliteValue OfReal(double v);
    // A cell as Qt SQL or SqliteCursor reads it (a null: empty).
    static SqliteValue Of(const QVariant &v);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Null; }
    bool isNumber() const { return m_kind == Integer || m_kind == Real; }
    qint64 integer() const { return m_int; }
    double real() const { return m_real; }
    // A text's UTF-8 or a blob's bytes.
    const QByteArray &bytes() const { return m_bytes; }
    QVariant toVariant() const;

    // -1, 0 or 1, as SQLite orders the two.
    static int Compare(const SqliteValue &a, const SqliteValue &b);
    bool operator<(const SqliteValue &o) const { return Compare(*this, o) < 0; }
    bool operator==(const SqliteValue &o) const { return Compare(*this, o) == 0; }

    // `v = n` in a condition: true only for a number of that value.
    bool is(qint64 n) const;
    // `v <> 0` and `v > 0` in a condition (an empty value answers false):
    // a text or blob is greater than every number.
    bool notZero() const;
    bool aboveZero() const;

private:
    Kind m_kind = Null;
    qint64 m_int = 0;
    double m_real = 0;
    QByteArray m_bytes;   // a text as UTF-8, or a blob
};

} // namespace quellix
