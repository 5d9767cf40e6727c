#pragma once

#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Tvx_StrTools.h"
#include "remote/TCannotDisposeException.h"

#include <QDomDocument>
#include <QLocale>
#include <QSqlQuery>
#include <QString>
#include <QXmlStreamWriter>

namespace quellix::mirror {

// One row of su_member_Account as the local answers change it.
struct MirrorAccount
{
    int id = 0;
    int cardId = 0;
    int type = 0;
    double money = 0;    // decMoneySurplus
    double fund = 0;     // decFundSurplus
    qint64 times = 0;    // intTimeSurplus (count card)
    double timeLeft = 0; // decTimeSurplus (time-item account)
};

inline const char *accountColumns()
{
    return "intID, intCardID, intType, ifnull(decMoneySurplus,0), ifnull(decFundSurplus,0), ifnull(intTimeSurplus,0),"
           " ifnull(decTimeSurplus,0)";
}

inline MirrorAccount accountFrom(const QSqlQuery &q)
{
    return MirrorAccount{q.value(0).toInt(),      q.value(1).toInt(),      q.value(2).toInt(),   q.value(3).toDouble(),
                         q.value(4).toDouble(),   q.value(5).toLongLong(), q.value(6).toDouble()};
}

// The account with that id; nothing when the mirror lacks it.
inline std::optional<MirrorAccount> accountById(DbConnection &db, int id)
{
    QSqlQuery q = db.query(QStringLiteral("select %1 from su_member_Account where intID=?").arg(QLatin1String(accountColumns())),
                           {id});
    if (!q.next())
        return std::nullopt;
    return accountFrom(q);
}

// The card's first account of the given types ("1" or "1,4": our own lists).
inline std::optional<MirrorAccount> cardAccount(DbConnection &db, int cardId, const char *types)
{
    QSqlQuery q = db.query(QStringLiteral("select %1 from su_member_Account where intCardID=? and intType in (%2)"
                                          " order by intID limit 1")
                               .arg(QLatin1String(accountColumns()), QLatin1String(types)),
                           {cardId});
    if (!q.next())
        return std::nullopt;
    return accountFrom(q);
}

inline void saveAccount(DbConnection &db, const MirrorAccount &a)
{
    db.exec(QStringLiteral("update su_member_Account set decMoneySurplus=?, decFundSurplus=?, intTimeSurplus=?,"
                           " decTimeSurplus=? where intID=?"),
            {a.money, a.fund, a.times, a.timeLeft, a.id});
}

// The share of `part` in `whole`, 0 for an empty whole.
inline double shareOf(double value, double paid, double whole)
{
    return whole != 0 ? value * paid / whole : 0.0;
}

// Numbers in replies: the general format, no fixed decimals.
inline QString numberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A new GB2312 document whose root says Succeed "true" with an empty Cause.
inline QDomDocument succeededDocument(const QString &rootName)
{
    QDomDocument doc = Tvx_XMLTools::NewXmlDocument(rootName, QStringLiteral("GB2312"));
    QDomElement root = doc.documentElement();
    root.setAttribute(QStringLiteral("Succeed"), QStringLiteral("true"));
    root.setAttribute(QStringLiteral("Cause"), QString());
    return doc;
}

// A reply document as text; a GB2312 declaration stays as it is.
inline QString documentText(const QDomDocument &doc)
{
    return Tvx_XMLTools::DecodeXmlBytes(Tvx_XMLTools::XmlToBytes(doc));
}

// The rows of a table as Data/Rows/RecordSet of a GB2312 document, written
// straight into the text (a look-up answers at the cashier's pace).
inline QString rowsReply(MemTable &table, int firstRow, int maxRows, bool fixedStart = false)
{
    QString text;
    QXmlStreamWriter writer(&text);
    text += fixedStart ? QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?>")
                       : QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>");
    writer.writeStartElement(QStringLiteral("Data"));
    writer.writeStartElement(QStringLiteral("Rows"));
    RecordSetWriteOptions options;
    options.nullMarkers = true;
    if (maxRows >= 1) {
        options.fromIndex = std::max(0, firstRow);
        options.count = maxRows;
    }
    Tvx_XMLTools::WriteRecordSet(writer, table, options);
    writer.writeEndElement();
    writer.writeEndElement();
    return text;
}

inline QString rowsReply(QSqlQuery &query, int firstRow, int maxRows, bool fixedStart = false)
{
    MemTable table;
    table.fillFromQuery(query, true);
    return rowsReply(table, firstRow, maxRows, fixedStart);
}

inline QString argOf(const QString &args, const char *name)
{
    return Tvx_StrTools::GetParamValue(args, QString::fromLatin1(name)).trimmed();
}

inline bool truthText(const QString &text)
{
    const QString t = text.trimmed();
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || (t.toInt() != 0);
}

} // namespace quellix::mirror
