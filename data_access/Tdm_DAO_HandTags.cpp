// Hand tags, made cards, notice counts, the service-charge date and the
// fixed name lists.
#include "Tdm_DAO.h"

#include "core/tools/Exceptions.h"
#include "core/tools/FailureLog.h"

namespace quellix {

namespace {

} // namespace

// Returns the tag's id and hands its code back through the reference. For an unknown card number
// it returns 0 and leaves code as the caller had it, so the result has to be checked before code
// is used.
int Tdm_DAO::FindRotateCard(const QString &cardNo, QString &code)
{
    DaoCursor c = openWith(QStringLiteral("select intID, vhrCode from RotateCards where vhrCardNo=:vhrCardNo limit 1"),
                           {{QStringLiteral("vhrCardNo"), cardNo.trimmed()}});
    if (!c.next())
        return 0;
    code = c.value(1).toString();
    return c.value(0).toInt();
}

// Takes the tag's code, as delivered by FindRotateCard, not its card number. Of several open bills
// the one with the highest id wins; 0 means there is none.
int Tdm_DAO::FindOpenBillByRotateCard(const QString &code)
{
    return scalarWith(QStringLiteral("select intID from Sale_Bill where (intBackOut=0) and (intIsAccount=0) "
                                     "and (vhrRotateCardsCode=:vhrCode) order by intID desc limit 1"),
                      {{QStringLiteral("vhrCode"), code}}, 0)
        .toInt();
}

void Tdm_DAO::GetRotateCardList(PickList &list)
{
    fillList(list, QStringLiteral("select intID, vhrCode from RotateCards order by vhrCode"), {},
             [](DaoCursor &c) { return c.value(1).toString(); });
}

// Compares the number exactly as passed. FindRotateCard trims its input, but here surrounding
// blanks count.
bool Tdm_DAO::IsCardNoMade(const QString &cardNo)
{
    DaoCursor c = openWith(QStringLiteral("select 1 from Card_MakeCardRecords where vhrCardNo=:vhrCardNo limit 1"),
                           {{QStringLiteral("vhrCardNo"), cardNo}});
    return c.next();
}

void Tdm_DAO::AddMadeCard(const QString &cardNo, const QString &cardSign, bool again)
{
    // With again set the check is skipped and another row is added, so one card number can have
    // several records.
    if (!again && IsCardNoMade(cardNo))
        throw Exception(QString::fromUtf8("该卡号已被制作过了"));
    execWith(QStringLiteral("insert into Card_MakeCardRecords (vhrCardNo, vhrCardSign, dtmCreateTime) "
                            "values (:vhrCardNo, :vhrCardSign, :dtmCreateTime)"),
             {{QStringLiteral("vhrCardNo"), cardNo},
              {QStringLiteral("vhrCardSign"), cardSign},
              {QStringLiteral("dtmCreateTime"), m_common->GetNow()}});
}

// Deletes by sign and not by card number, so every record carrying that sign goes.
void Tdm_DAO::DeleteMadeCard(const QString &cardSign)
{
    execWith(QStringLiteral("delete from Card_MakeCardRecords where vhrCardSign=:vhrCardSign"),
             {{QStringLiteral("vhrCardSign"), cardSign}});
}

// Does not report a failed write to the caller: an Exception is logged and swallowed. Other
// exception types still pass through.
void Tdm_DAO::AddNotifySMSCount(int cardId, int amount)
{
    try {
        execWith(QStringLiteral("insert into Card_NotifySMSSendCount (intCardID, intAmount, dtmTime, intStatus) "
                                "values (:intCardID, :intAmount, :dtmTime, :intStatus)"),
                 {{QStringLiteral("intCardID"), cardId},
                  {QStringLiteral("intAmount"), amount},
                  {QStringLiteral("dtmTime"), m_common->GetNow()},
                  {QStringLiteral("intStatus"), 0}});
    } catch (const Exception &e) {
        // The count of reminder messages is a tally beside the card's own
        // write; losing one row must not undo that write.
        FailureLog::Write(QStringLiteral("短信提醒计数保存失败"), e.message());
    }
}

// An invalid QDate means that no charge date applies, so callers have to test isValid(). An
// unknown card type is an error and throws instead.
QDate Tdm_DAO::GetNextServiceChargeDate(int cardTypeId)
{
    int mode = 0;
    int cycle = 0;
    {
        DaoCursor c = openWith(QStringLiteral("select intDeductSChargeMode, intServiceChargeCycle from Member_CardType "
                                              "where intID=:intCardTypeID limit 1"),
                               {{QStringLiteral("intCardTypeID"), cardTypeId}});
        if (!c.next())
            throw Exception(QString::fromUtf8("未找到指定的卡类型"));
        mode = c.value(0).toInt();
        cycle = c.value(1).toInt();
    }
    // Shortly after midnight the business day can still be yesterday.
    const QDate today = m_common->GetBusinessDate(m_common->GetNow());
    // Without a positive cycle there is no date, whatever the mode.
    if (cycle <= 0)
        return QDate();
    // Mode 1 is due at once; the cycle only has to be positive, and its size plays no part.
    if (mode == 1)
        return today;
    if (mode == 2) {
        // Calendar months; a day the month lacks becomes its last day.
        switch (cycle) {
        // The cycle is a code, not a number of months: 1, 2 and 3 stand for 1, 3 and 12 months.
        // From 31 January, cycle 1 leads to the last day of February.
        case 1:
            return today.addMonths(1);
        case 2:
            return today.addMonths(3);
        case 3:
            return today.addMonths(12);
        default:
            return QDate();
        }
    }
    return QDate();
}

void Tdm_DAO::GetGuestKindList(PickList &list)
{
    list.append(QString::fromUtf8("散客女"), 1);
    list.append(QString::fromUtf8("散客男"), 2);
    list.append(QString::fromUtf8("会员卡"), 3);
    list.append(QString::fromUtf8("无卡顾客"), 4);
}

// The numbers are not consecutive: 5 is left out, so a list position cannot be used to work out
// the type.
void Tdm_DAO::GetExtraFieldTypeList(PickList &list)
{
    list.append(QString::fromUtf8("短文字"), 1);
    list.append(QString::fromUtf8("数字"), 2);
    list.append(QString::fromUtf8("日期"), 3);
    list.append(QString::fromUtf8("长文字"), 4);
    list.append(QString::fromUtf8("复选项"), 6);
    list.append(QString::fromUtf8("图片"), 7);
}

// Shows each user as "code:name". Users whose stop flag is null fail the comparison with 0 and are
// left out as well.
void Tdm_DAO::GetActiveUserList(PickList &list)
{
    fillList(list, QStringLiteral("select intID, vhrCode, vhrName from BasicData_SysUser where bitIsStoped=0 order by vhrCode"),
             {}, [](DaoCursor &c) { return c.value(1).toString() + QLatin1Char(':') + c.value(2).toString(); });
}

} // namespace quellix
