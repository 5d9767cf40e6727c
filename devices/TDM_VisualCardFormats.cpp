/*
 * Keeps the print-format rows of VisualCard_PrintFmt. The two reads share one column list and one
 * row mapper, so a row comes back filled the same way from either. Saving chooses between update
 * and insert by the row's id, and returns the id the row ends up with.
 */
#include "TDM_VisualCard.h"

#include "core/sys/DbConnection.h"

#include <QSqlQuery>

namespace quellix {

namespace {

// The order matters: fmtFromQuery picks the columns by position. The trailing space lets a where
// clause be appended directly.
const char *const kFmtColumns = "select intID, intCategory, vhrFieldName, vhrDisplayLabel, vhrValue, intIndex "
                                "from VisualCard_PrintFmt ";

VisualCardPrintFmt fmtFromQuery(const QSqlQuery &q)
{
    VisualCardPrintFmt row;
    row.id = q.value(0).toLongLong();
    row.category = q.value(1).toInt();
    row.fieldName = q.value(2).toString();
    row.displayLabel = q.value(3).toString();
    row.value = q.value(4).toString();
    row.index = q.value(5).toInt();
    return row;
}

} // namespace

QList<VisualCardPrintFmt> TDM_VisualCard::PrintFmtRows(int category)
{
    QList<VisualCardPrintFmt> rows;
    // intID settles ties, so rows sharing an intIndex keep a steady order.
    QSqlQuery q = m_db.query(QLatin1String(kFmtColumns) + QStringLiteral("where intCategory=? order by intIndex, intID"),
                             {category});
    while (q.next())
        rows << fmtFromQuery(q);
    return rows;
}

std::optional<VisualCardPrintFmt> TDM_VisualCard::PrintFmtRow(qint64 id)
{
    QSqlQuery q = m_db.query(QLatin1String(kFmtColumns) + QStringLiteral("where intID=?"), {id});
    if (!q.next())
        return std::nullopt;
    return fmtFromQuery(q);
}

qint64 TDM_VisualCard::SavePrintFmt(VisualCardPrintFmt row, int category)
{
    // A category of 0 takes the argument's. This has to come before NextPrintIndex, which is asked
    // for that category.
    if (row.category == 0)
        row.category = category;
    DbTransaction tx(m_db);
    if (row.index == 0)
        row.index = NextPrintIndex(row.category);
    // An id of 0 or below means a new row, whose id is then taken from the connection before the
    // commit.
    if (row.id > 0) {
        m_db.exec(QStringLiteral("update VisualCard_PrintFmt set intCategory=?, vhrFieldName=?, vhrDisplayLabel=?, "
                                 "vhrValue=?, intIndex=? where intID=?"),
                  {row.category, row.fieldName, row.displayLabel, row.value, row.index, row.id});
    } else {
        m_db.exec(QStringLiteral("insert into VisualCard_PrintFmt (intCategory, vhrFieldName, vhrDisplayLabel, vhrValue, "
                                 "intIndex) values (?, ?, ?, ?, ?)"),
                  {row.category, row.fieldName, row.displayLabel, row.value, row.index});
        row.id = m_db.lastInsertId();
    }
    tx.commit();
    return row.id;
}

void TDM_VisualCard::DeletePrintFmt(qint64 id)
{
    m_db.exec(QStringLiteral("delete from VisualCard_PrintFmt where intID=?"), {id});
}

} // namespace quellix
