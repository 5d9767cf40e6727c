/*
 * Reads and writes the desk flag on a user's right rows, joined with the catalogue for names and
 * order. Both readers skip hidden functions and sort by catalogue code, with the id breaking ties.
 * The writer only updates rows that exist, so it grants no right.
 */
#include "TDM_DeskFunctions.h"

#include "core/sys/DbConnection.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quellix {

QList<TDM_DeskFunctions::Entry> TDM_DeskFunctions::PurviewByUserID(int userId)
{
    QList<Entry> out;
    QSqlQuery q = m_db.query(
        QStringLiteral("Select A.* From BasicData_Purview A,BasicData_UserPurview B Where B.intUserID=? "
                       "And A.bitIsHide=0 And A.intID=B.intPurviewID And bitWorkDesk<>0 Order By A.vhrCode, A.intID"),
        {userId});
    // Functions opened only from inside other forms carry bitInSide where
    // the catalogue has that column.
    const int inSide = q.record().indexOf(QStringLiteral("bitInSide"));
    // Without the column the index is -1 and each entry keeps inside = false.
    while (q.next()) {
        Entry e;
        e.functionId = q.value(QStringLiteral("intID")).toInt();
        e.name = q.value(QStringLiteral("vhrName")).toString();
        e.onDesk = true;
        e.inside = inSide >= 0 && q.value(inSide).toInt() != 0;
        out << e;
    }
    return out;
}

QList<TDM_DeskFunctions::Entry> TDM_DeskFunctions::LoadDeskFunctions(int userId)
{
    QList<Entry> out;
    QSqlQuery q = m_db.query(QStringLiteral("Select A.intPurviewID, A.bitWorkDesk, B.vhrName From BasicData_UserPurview A, "
                                            "BasicData_Purview B Where B.bitIsHide=0 And A.intPurviewID=B.intID "
                                            "And A.intUserID=? And ifnull(A.bitRefuse,0)=0 Order By B.vhrCode, B.intID"),
                             {userId});
    // A NULL bitRefuse counts as not refused. The inside flag is not read here and stays false.
    while (q.next()) {
        Entry e;
        e.functionId = q.value(0).toInt();
        if (e.functionId == 312 || e.functionId == 317)
            continue;
        e.onDesk = q.value(1).toInt() != 0;
        e.name = q.value(2).toString();
        out << e;
    }
    return out;
}

void TDM_DeskFunctions::SaveDeskFunctions(int userId, const QList<int> &functionIds)
{
    // Clearing first drops what is no longer chosen: with 5 and 8 flagged, saving 8 and 9 leaves 5
    // at 0 and flags the other two. An empty list leaves the desk empty.
    DbTransaction tx(m_db);
    m_db.exec(QStringLiteral("Update BasicData_UserPurview Set bitWorkDesk=0 Where intUserID=?"), {userId});
    for (int id : functionIds)
        m_db.exec(QStringLiteral("Update BasicData_UserPurview Set bitWorkDesk=1 Where intUserID=? And intPurviewID=?"),
                  {userId, id});
    tx.commit();
}

} // namespace quellix
