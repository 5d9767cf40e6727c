// Card operation records, the commission roles of the item a card operation
// maps to, and the employees' commission rows of card operations.
#include "Tdm_DAO.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"

namespace quellix {

namespace {

// Packs one commission role into a single text of named values. An id of 0 or less is written as
// empty text, so a reader can tell which of the two tables the role came from, or that it came
// from neither.
QString roleLine(int itemId, int operateId, int operateId2, const QString &code, const QString &name,
                 const QString &rate, const QString &beforeCostGain)
{
    QString line;
    Tvx_StrTools::SetParamValue(line, QStringLiteral("ItemID"), QString::number(itemId));
    Tvx_StrTools::SetParamValue(line, QStringLiteral("OperateID"), operateId > 0 ? QString::number(operateId) : QString());
    Tvx_StrTools::SetParamValue(line, QStringLiteral("OperateID2"),
                                operateId2 > 0 ? QString::number(operateId2) : QString());
    Tvx_StrTools::SetParamValue(line, QStringLiteral("Code"), code);
    Tvx_StrTools::SetParamValue(line, QStringLiteral("Name"), name);
    Tvx_StrTools::SetParamValue(line, QStringLiteral("Rate"), rate);
    Tvx_StrTools::SetParamValue(line, QStringLiteral("BeforeCostGain"), beforeCostGain);
    return line;
}

} // namespace

// Returns the id of the new row, the one AddCardOperateGain looks up through recordId to take its
// date from.
int Tdm_DAO::AddCardOperateRecord(int cardId, int operateType, const QString &cardNo, const QString &cardTypeName,
                                  double money, int billId)
{
    // The clock is read once, so that the time and the business date derived from it belong to the
    // same moment, even when the call falls on the change of the business day.
    const QDateTime now = m_common->GetNow();
    execWith(QStringLiteral(
                 "insert into Card_OperateRecords (intType, intCardID, vhrCardNo, vhrCardType, decMoney, dtmTime, "
                 "dtmBillDate, intCreatePersID, intStationID, intBillID) values (:intType, :intCardID, :vhrCardNo, "
                 ":vhrCardType, :decMoney, :dtmTime, :dtmBillDate, :intCreatePersID, :intStationID, :intBillID)"),
             {{QStringLiteral("intType"), operateType},
              {QStringLiteral("intCardID"), cardId},
              {QStringLiteral("vhrCardNo"), cardNo},
              {QStringLiteral("vhrCardType"), cardTypeName},
              {QStringLiteral("decMoney"), money},
              {QStringLiteral("dtmTime"), now},
              {QStringLiteral("dtmBillDate"), m_common->GetBusinessDate(now)},
              {QStringLiteral("intCreatePersID"), m_common->GetCurrentOptPersID()},
              {QStringLiteral("intStationID"), m_common->GetCurrentStationID()},
              {QStringLiteral("intBillID"), positiveOrNull(billId)}});
    // Has to follow the insert directly: another insert on the same connection in between would
    // change the id returned.
    return int(m_db->lastInsertId());
}

// Returns the mapped item and appends its role lines to roles, which is not cleared first. With no
// mapped item it returns 0 and leaves roles untouched; otherwise at least one line is added.
int Tdm_DAO::GetCardOptMappedItem(int cardTypeId, int accountCate, int kind, QStringList &roles)
{
    int itemId = 0;
    {
        // Kind 1 reads the card issue item and every other value the deposit item, with no
        // exception as in GetCardOperateGainParam. The column name is put in as text because a
        // placeholder can stand only for a value; it comes from these two literals alone.
        const QString column = kind == 1 ? QStringLiteral("intOpenCardItem") : QStringLiteral("intDepositItem");
        // Without an account category the filter is dropped and the card type's mapping with the
        // lowest intID is used, whatever its category.
        DaoCursor c = accountCate > 0
            ? openWith(QStringLiteral("select %1 from CardType_CardOptMappedItem where (intCardTypeID=:intCardTypeID) "
                                      "and (intAccountCate=:intAccountCate) order by intID limit 1")
                           .arg(column),
                       {{QStringLiteral("intCardTypeID"), cardTypeId}, {QStringLiteral("intAccountCate"), accountCate}})
            : openWith(QStringLiteral("select %1 from CardType_CardOptMappedItem where (intCardTypeID=:intCardTypeID) "
                                      "order by intID limit 1")
                           .arg(column),
                       {{QStringLiteral("intCardTypeID"), cardTypeId}});
        if (c.next())
            itemId = c.value(0).toInt();
    }
    // Covers a card type without a mapping row as well as a row whose column is null, which reads
    // as 0.
    if (itemId <= 0)
        return 0;

    // The item's own steps; only an item without any takes the operations of
    // its operation kind (the item's, else its category's).
    static const QString rolesSql = QStringLiteral(
        "select intID as intOperateID, 0 as intOperateID2, vhrCode, vhrName, decRate, bitBeforeCostGain "
        "from SvrItemOperate where intItemID=@intItemID "
        "union all "
        "select 0, d.intID, d.vhrCode, d.vhrName, d.decRate, d.bitBeforeCostGain from Item_OperateDetails d "
        "where not exists (select 1 from SvrItemOperate s where s.intItemID=@intItemID) and d.intOperateKindID="
        "ifnull((select k.intOperateKindID from Item_DefaultOperate k where k.intItemID=@intItemID order by k.intID "
        "limit 1), (select k.intOperateKindID from ItemCate_DefaultOperate k inner join ProductItem p on "
        "k.intCateID=p.intProItemType where p.intID=@intItemID order by k.intID limit 1))");
    // Both halves of the union must keep the same column order, since the rows are read by
    // position. A step of the item has its id in column 0 and 0 in column 1; an operation of a
    // kind has them the other way round, and roleLine turns the 0 into empty text.
    DaoStatement &s = Statement(rolesSql);
    SetParam(s, QStringLiteral("intItemID"), itemId);
    int added = 0;
    {
        DaoCursor c = s.open();
        while (c.next()) {
            roles.append(roleLine(itemId, c.value(0).toInt(), c.value(1).toInt(), c.value(2).toString(),
                                  c.value(3).toString(), c.value(4).toString(),
                                  c.value(5).toInt() != 0 ? QStringLiteral("true") : QStringLiteral("false")));
            // Counts the rows of this call only; the size of roles would not do, as the caller may
            // pass a list that already has entries.
            ++added;
        }
    }
    // An item with neither own steps nor operations of a kind still gets three standard roles,
    // coded "01" to "03", each with rate 100, no ids and BeforeCostGain false.
    if (added == 0) {
        const char *const names[3] = {"第①提成", "第②提成", "第③提成"};
        for (int n = 0; n < 3; ++n)
            roles.append(roleLine(itemId, 0, 0, QStringLiteral("0%1").arg(n + 1), QString::fromUtf8(names[n]),
                                  QStringLiteral("100"), QStringLiteral("false")));
    }
    return itemId;
}

// Gives the rate and value that apply to an employee for a card type: from his own row if it
// qualifies, else from his job's row, else 0 for both. The pair always comes from one row and is
// not mixed: an own row with value 5 and a null rate gives rate 0, even if the job has a rate.
void Tdm_DAO::GetCardOperateGainParam(int cardTypeId, int employeeId, int kind, double &rate, double &value)
{
    // Thrown before the outputs are set, so rate and value keep what the caller had in them.
    if (kind != 1 && kind != 2)
        throw Exception(QStringLiteral("卡操作提成模式出错"));
    // Card issue keeps its rate in decCreateCardGain2, deposit in
    // decSufficientGain: the two kinds store their pair the other way round.
    const QString rateColumn = kind == 1 ? QStringLiteral("decCreateCardGain2") : QStringLiteral("decSufficientGain");
    const QString valueColumn = kind == 1 ? QStringLiteral("decCreateCardGain") : QStringLiteral("decSufficientGain2");
    rate = 0;
    value = 0;
    // The employee's own row counts only when it holds a value of this kind.
    DaoCursor c = openWith(
        QStringLiteral("select %1, %2 from (select 1 as intLevel, a.intID, a.%1, a.%2 from Member_CardTypeGainSetting a "
                       "where a.intCardTypeID=:intCardTypeID and a.intEmployeeID=:intEmployeeID and "
                       "(a.%1 is not null or a.%2 is not null) and exists (select 1 from Employee e where "
                       "e.intID=:intEmployeeID) "
                       "union all select 2, a.intID, a.%1, a.%2 from Member_CardTypeGainSetting a inner join Employee b "
                       "on a.intJobID=b.intJobID where a.intCardTypeID=:intCardTypeID and b.intID=:intEmployeeID and "
                       "ifnull(a.intEmployeeID,0)=0) order by intLevel, intID limit 1")
            .arg(rateColumn, valueColumn),
        {{QStringLiteral("intCardTypeID"), cardTypeId}, {QStringLiteral("intEmployeeID"), employeeId}});
    if (c.next()) {
        rate = c.value(0).toDouble();
        value = c.value(1).toDouble();
    }
}

// Stores one employee's commission for a card operation and returns the id of the new row. The
// amounts are written as the caller worked them out; nothing is calculated here.
int Tdm_DAO::AddCardOperateGain(const CardOperateGain &gain)
{
    QVariant time;
    // The row is dated by the operation, not by the moment of saving, so that commission entered
    // later still counts for the day of the operation. The business date comes first, and the
    // record's time stands in when that is null.
    if (gain.recordId > 0) {
        DaoCursor c = openWith(QStringLiteral("select dtmBillDate, dtmTime from Card_OperateRecords where "
                                              "intID=:intOperateRecordID"),
                               {{QStringLiteral("intOperateRecordID"), gain.recordId}});
        if (c.next())
            time = c.isNull(0) ? c.value(1) : c.value(0);
    }
    // Reached with no date when recordId is 0 or less, when the record does not exist, or when
    // both its columns are null.
    if (time.isNull())
        time = DbConnection::toDbValue(m_common->GetNow());
    // Ids, rates and values go through positiveOrNull and an empty role name becomes null, while
    // decAmount, decGainMoney and decTurnoverMoney are bound unchanged, so a 0 or negative amount
    // is kept.
    execWith(QStringLiteral(
                 "insert into Member_CardOperateGainDetails (intCORID, intGainType, intEmployeeID, intMapItemID, "
                 "intRoleID, intRoleID2, vhrRole, intCardID, vhrCardNo, vhrCardTypeName, decAmount, decGainRate, "
                 "decGainValue, decCostRate, decCostValue, decTurnoverRate, decTurnoverValue, decRate, "
                 "bitBeforeCostGain, decGainMoney, decTurnoverMoney, dtmTime) values (:intCORID, :intGainType, "
                 ":intEmployeeID, :intMapItemID, :intRoleID, :intRoleID2, :vhrRole, :intCardID, :vhrCardNo, "
                 ":vhrCardTypeName, :decAmount, :decGainRate, :decGainValue, :decCostRate, :decCostValue, "
                 ":decTurnoverRate, :decTurnoverValue, :decRate, :bitBeforeCostGain, :decGainMoney, "
                 ":decTurnoverMoney, :dtmTime)"),
             {{QStringLiteral("intCORID"), gain.recordId},
              {QStringLiteral("intGainType"), gain.gainKind},
              {QStringLiteral("intEmployeeID"), gain.employeeId},
              {QStringLiteral("intMapItemID"), positiveOrNull(gain.mapItemId)},
              {QStringLiteral("intRoleID"), positiveOrNull(gain.operateId)},
              {QStringLiteral("intRoleID2"), positiveOrNull(gain.operateId2)},
              {QStringLiteral("vhrRole"), gain.roleName.isEmpty() ? QVariant() : QVariant(gain.roleName)},
              {QStringLiteral("intCardID"), gain.cardId},
              {QStringLiteral("vhrCardNo"), gain.cardNo},
              {QStringLiteral("vhrCardTypeName"), gain.cardTypeName},
              {QStringLiteral("decAmount"), gain.amount},
              {QStringLiteral("decGainRate"), positiveOrNull(gain.gainRate)},
              {QStringLiteral("decGainValue"), positiveOrNull(gain.gainValue)},
              {QStringLiteral("decCostRate"), positiveOrNull(gain.costRate)},
              {QStringLiteral("decCostValue"), positiveOrNull(gain.costValue)},
              {QStringLiteral("decTurnoverRate"), positiveOrNull(gain.turnoverRate)},
              {QStringLiteral("decTurnoverValue"), positiveOrNull(gain.turnoverValue)},
              {QStringLiteral("decRate"), positiveOrNull(gain.operateRate)},
              {QStringLiteral("bitBeforeCostGain"), gain.beforeCostGain ? 1 : 0},
              {QStringLiteral("decGainMoney"), gain.gainMoney},
              {QStringLiteral("decTurnoverMoney"), gain.turnoverMoney},
              {QStringLiteral("dtmTime"), time}});
    return int(m_db->lastInsertId());
}

// Removes the rows of all employees and roles for one operation, matching the recordId that
// AddCardOperateGain stored in intCORID. The operation record itself stays.
void Tdm_DAO::DeleteCardOperateGains(int recordId)
{
    execWith(QStringLiteral("delete from Member_CardOperateGainDetails where intCORID=:intCORID"),
             {{QStringLiteral("intCORID"), recordId}});
}

// Clears the own settings of the job's present employees for one card type, after which
// GetCardOperateGainParam finds the job's row for them. That row has no employee id, so the
// subquery does not match it and it survives.
void Tdm_DAO::DeleteJobCardTypeGains(int jobId, int cardTypeId)
{
    execWith(QStringLiteral("delete from Member_CardTypeGainSetting where (intCardTypeID=(:intCardType)) and "
                            "(intEmployeeID in (select intID from Employee where intJobID=(:intPersCategory)))"),
             {{QStringLiteral("intCardType"), cardTypeId}, {QStringLiteral("intPersCategory"), jobId}});
}

// Changes every payment row of the bill that has intType 2; other rows keep their pay mode. A bill
// without such a row is left as it is, and the caller is not told.
void Tdm_DAO::SetDepositPayMode(int billId, int payMode, int cardDetailId)
{
    DaoStatement &s = Statement(QStringLiteral("Update Sale_BillPayDetails set intPayMode=@intPayMode,"
                                               "intCardDetailID=@intCardDetailID where (intBillID=@intBillID) and "
                                               "(intType=2)"));
    SetParam(s, QStringLiteral("intPayMode"), payMode);
    // Bound on each call, so switching to a pay mode without a card detail also overwrites the
    // detail id left from the earlier one.
    SetParam(s, QStringLiteral("intCardDetailID"), positiveOrNull(cardDetailId));
    SetParam(s, QStringLiteral("intBillID"), billId);
    s.exec();
}

} // namespace quellix
