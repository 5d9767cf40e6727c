// The cards due for their periodic service charge and the charges the
// server took.
#include "Tdm_DAO.h"

namespace quellix {

namespace {

// Cards in use whose charge is due on or before the date, of a type that
// charges, without a failed charge still open.
const QString kDueCardsSql = QStringLiteral(
    "select a.intID as intCardID, b.intServiceChargeCycle, b.decServiceChargePrice, a.dtmNextServiceChargeDate, "
    "a.dtmPriorServiceChargeDate, a.vhrCardNo, b.vhrName as vhrCardType, c.vhrName as vhrMemberName "
    "from (Member_CardInfo a inner join Member_CardType b on a.intCardTypeID=b.intID) "
    "left join Member_Info c on a.intMemberID=c.intID "
    "where (a.intStatus=0) and (a.dtmNextServiceChargeDate is not null) "
    "and (date(a.dtmNextServiceChargeDate)<=date(@dtmDate)) "
    "and (b.intServiceChargeCycle>0) and (b.decServiceChargePrice>0) "
    "and (not exists (select 1 from Card_ServiceChargeFailRecord f where (f.intCardID=a.intID) and (f.intStatus=0)))");

} // namespace

// The two numbers have different bases. The scheduled count takes cards in use that have a next
// charge date, whatever their type; the due count also needs a charging type, a date reached and
// no open failed charge. A card scheduled for next month raises only the first.
void Tdm_DAO::CountServiceChargeCards(int &dueCount, int &scheduledCount)
{
    scheduledCount = scalarWith(QStringLiteral("select count(*) as intCount from Member_CardInfo where (intStatus=0) and "
                                               "(dtmNextServiceChargeDate is not null)"),
                                {}, 0)
                         .toInt();
    DaoStatement &s = Statement(kDueCardsSql);
    // Uses the calendar date, not the business date. The query compares dates without times, so a
    // card due later today already counts.
    SetParam(s, QStringLiteral("dtmDate"), QDateTime(m_common->GetNow().date(), QTime(0, 0)));
    DaoCursor c = s.open();
    int due = 0;
    // The query returns one row per card rather than a total, so the rows are counted by stepping
    // through them.
    while (c.next())
        ++due;
    dueCount = due;
}

// Records a charge once per detailId: if a record with that number exists, the call returns and
// the first record's values stay. It writes the record alone and does not move the card's next
// charge date.
void Tdm_DAO::AddServiceChargeRecord(int cardId, const QString &cardNo, const QString &cardType, const QString &memberName,
                                     const QDateTime &chargeDate, double money, int detailId)
{
    {
        DaoStatement &s = Statement(QStringLiteral("select * from Card_ServiceChargeRecord where intDetailID=@intDetailID"));
        SetParam(s, QStringLiteral("intDetailID"), detailId);
        DaoCursor c = s.open();
        if (c.next())
            return;
    }
    // Read once, so the record time and the business date derived from it belong to the same
    // moment; the two can fall on different days.
    const QDateTime now = m_common->GetNow();
    execWith(QStringLiteral("insert into Card_ServiceChargeRecord (intCardID, vhrCardNo, vhrCardType, vhrMemberName, decMoney, "
                            "intDetailID, dtmChargeDate, dtmTime, dtmBillDate) values (:intCardID, :vhrCardNo, :vhrCardType, "
                            ":vhrMemberName, :decMoney, :intDetailID, :dtmChargeDate, :dtmTime, :dtmBillDate)"),
             {{QStringLiteral("intCardID"), cardId},
              {QStringLiteral("vhrCardNo"), cardNo},
              {QStringLiteral("vhrCardType"), cardType},
              {QStringLiteral("vhrMemberName"), memberName},
              {QStringLiteral("decMoney"), money},
              {QStringLiteral("intDetailID"), detailId},
              {QStringLiteral("dtmChargeDate"), chargeDate},
              {QStringLiteral("dtmTime"), now},
              {QStringLiteral("dtmBillDate"), QDateTime(m_common->GetBusinessDate(now), QTime(0, 0))}});
}

} // namespace quellix
