#pragma once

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
    static QString Number(double value);
};

} // namespace quellix
