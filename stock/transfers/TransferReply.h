#pragma once

#include <QDate>
#include <QDateTime>
#include <QDomDocument>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace quellix {

// What every transfer operation does with its parameters and its reply:
// the parameter string in the order given, the refusal raised with its
// prefix, and the rows of a record set below the reply's root.
class TransferReply
{
public:
    TransferReply() = delete;

    using Row = QHash<QString, QVariant>;

    static QString Params(const QList<QPair<QString, QString>> &entries);
    // True when the server did it; false fills the server's cause.
    static bool Succeeded(const QDomDocument &reply, QString &cause);
    // Raises prefix + cause when the server refused.
    static void Require(const QDomDocument &reply, const QString &prefix = QString());
    // The records of the record set at `path` below the root ("ItemSet" or
    // "ItemSet/RecordSet"); none when the reply has no such set.
    static QList<Row> Records(const QDomDocument &reply, const QString &path);
    static QString RootAttribute(const QDomDocument &reply, const QString &name);
    // A number as a parameter: two decimals.
    static QString Number(double value);
    // A number as the screens show it ("#.##"): no trailing zeros.
    static QString Text(double value);

    // Cells of the record sets, read as the server writes them.
    static int ToInt(const QVariant &v) { return v.toString().trimmed().toInt(); }
    static double ToNumber(const QVariant &v) { return v.toString().trimmed().toDouble(); }
    static QDate ToDate(const QVariant &v);
    static QDateTime ToTime(const QVariant &v);

    // The key map's table of products.
    static constexpr int kProductKeyTable = 46;
};

} // namespace quellix
