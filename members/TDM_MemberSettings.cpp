// The member settings rows 601-611, the automatic card number and the print
// fields of deposit and withdrawal bills.
#include "TDM_Member.h"

#include "IMemberBillHeader.h"
#include "MemberSettings.h"
#include "core/sys/DbConnection.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"

#include <QSqlRecord>

namespace quellix {

namespace {

namespace M = MemberSettings;

// The readings of the rows, each as its owner has always read it.
bool onlyTrimmedOne(const QString &v) { return v.trimmed() == QLatin1String("1"); }
// Blank counts as on, so only a value other than 1 switches the setting off: "" and " 1 " give
// true, "0" gives false.
bool blankOrOne(const QString &v) { return v.trimmed().isEmpty() || v.trimmed() == QLatin1String("1"); }
// No trimming here: " 1" and a blank value both read as off.
bool exactlyOne(const QString &v) { return v == QLatin1String("1"); }
// The opposite default of exactlyOne: a blank value, and even " 0" with its space, reads as on;
// only the bare 0 switches it off.
bool notExactlyZero(const QString &v) { return v != QLatin1String("0"); }

// Flags are written "1" / "0"; the cache follows the row.
void writeFlag(TDM_Model_BasicData_SystemProfile &store, const ProfileSetting &setting, bool value, bool &cached)
{
    // The row is written first, so an exception from the write leaves the cached flag at its
    // former value.
    ProfileSettings::WriteBool(store, setting, value);
    cached = value;
}

// Two decimals with grouped thousands: 1234.5 becomes 1,234.50. A column that is null or absent
// from the row converts to 0 and prints 0.00.
QString money(const QVariant &v)
{
    return FormatFloat(QStringLiteral("#,##0.00"), v.toDouble());
}

// A stored 2024-03-05 14:07:09 prints as 24-03-05 14:07:09. Text in another form, such as a bare
// date, fails the parse and is printed unchanged.
QString printTime(const QVariant &v)
{
    const QDateTime t = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return t.isValid() ? t.toString(QStringLiteral("yy-MM-dd HH:mm:ss")) : v.toString();
}

// Reads one row into a map detached from the query. Without a match the map stays empty, which the
// print methods take to mean that no bill is open.
QVariantMap rowOf(DbConnection &db, const QString &sql, int id)
{
    QVariantMap row;
    QSqlQuery q = db.query(sql, {id});
    if (q.next()) {
        const QSqlRecord r = q.record();
        // Keys are lower-cased so that lookups do not depend on the case the database reports.
        // When two columns share a name the later one replaces the earlier, because insert
        // overwrites.
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i).toLower(), r.value(i));
    }
    return row;
}

} // namespace

TDM_Model_BasicData_SystemProfile &TDM_Member::settingsStore() const
{
    return required(m_local.settings, "settings");
}

// Calls the getters for their side effect: each reads its row, applies its own reading rule and
// stores the result in m_settings, so the return values are dropped.
void TDM_Member::LoadSettings()
{
    GetDefaultCardPassword();
    GetAutoMakeCardNO();
    GetNeedCardPwdOfEnroll();
    GetCanGiveJFForSaveMoney();
    GetNeedVerifyMemberCredit();
    GetLastMemberFindItem();
    GetLastMemberCardFindItem();
    GetNeedCardPSWSafe();
    GetNeedCardPwdOfSaveMoney();
    GetNeedCardPwdOfAccount();
}

QString TDM_Member::GetDefaultCardPassword()
{
    // No password is built in: a shop sets its own, a missing row gives none.
    return m_settings.DefaultCardPassword = settingsStore().GetValue(M::MemberCardDefaultPassword.id).trimmed();
}

bool TDM_Member::GetAutoMakeCardNO()
{
    // A getter rereads the store each time it is called and refreshes the cached copy in the same
    // statement; code that reads m_settings directly sees the value of the last read or write.
    return m_settings.AutoMakeCardNO = onlyTrimmedOne(settingsStore().GetValue(M::IsAutoMakeCardNOOfMemberEnroll.id));
}

bool TDM_Member::GetNeedCardPwdOfEnroll()
{
    // An empty value gives true here, unlike the two settings below, where it gives false.
    return m_settings.NeedCardPwdOfEnroll = blankOrOne(settingsStore().GetValue(M::NeedVerifyCardPwdOfMemberEnroll.id));
}

bool TDM_Member::GetCanGiveJFForSaveMoney()
{
    return m_settings.CanGiveJFForSaveMoney = exactlyOne(settingsStore().GetValue(M::CanGiveJFForMemberCardSaveMoney.id));
}

bool TDM_Member::GetNeedVerifyMemberCredit()
{
    return m_settings.NeedVerifyMemberCredit = exactlyOne(settingsStore().GetValue(M::NeedVerifyMemberCredit.id));
}

QString TDM_Member::GetLastMemberFindItem()
{
    return m_settings.LastMemberFindItem = settingsStore().GetValue(M::LastMemberFindItem.id);
}

QString TDM_Member::GetLastMemberCardFindItem()
{
    return m_settings.LastMemberCardFindItem = settingsStore().GetValue(M::LastMemberCardFindItem.id);
}

bool TDM_Member::GetNeedCardPSWSafe()
{
    return m_settings.NeedCardPSWSafe = exactlyOne(settingsStore().GetValue(M::NeedCardPSWSafe.id));
}

bool TDM_Member::GetNeedCardPwdOfSaveMoney()
{
    return m_settings.NeedCardPwdOfSaveMoney = notExactlyZero(settingsStore().GetValue(M::NeedVerifyCardPwdOfSaveMoney.id));
}

bool TDM_Member::GetNeedCardPwdOfAccount()
{
    return m_settings.NeedCardPwdOfAccount = notExactlyZero(settingsStore().GetValue(M::NeedVerifyCardPwdOfAccount.id));
}

void TDM_Member::SetDefaultCardPassword(const QString &value)
{
    // Trimmed for the row as well as for the cache, which matches the trimming in
    // GetDefaultCardPassword; a password therefore cannot begin or end with a blank.
    ProfileSettings::WriteText(settingsStore(), M::MemberCardDefaultPassword, value.trimmed());
    m_settings.DefaultCardPassword = value.trimmed();
}

void TDM_Member::SetAutoMakeCardNO(bool value)
{
    writeFlag(settingsStore(), M::IsAutoMakeCardNOOfMemberEnroll, value, m_settings.AutoMakeCardNO);
}
void TDM_Member::SetNeedCardPwdOfEnroll(bool value)
{
    writeFlag(settingsStore(), M::NeedVerifyCardPwdOfMemberEnroll, value, m_settings.NeedCardPwdOfEnroll);
}
void TDM_Member::SetCanGiveJFForSaveMoney(bool value)
{
    writeFlag(settingsStore(), M::CanGiveJFForMemberCardSaveMoney, value, m_settings.CanGiveJFForSaveMoney);
}
void TDM_Member::SetNeedVerifyMemberCredit(bool value)
{
    writeFlag(settingsStore(), M::NeedVerifyMemberCredit, value, m_settings.NeedVerifyMemberCredit);
}
void TDM_Member::SetNeedCardPSWSafe(bool value)
{
    writeFlag(settingsStore(), M::NeedCardPSWSafe, value, m_settings.NeedCardPSWSafe);
}
void TDM_Member::SetNeedCardPwdOfSaveMoney(bool value)
{
    writeFlag(settingsStore(), M::NeedVerifyCardPwdOfSaveMoney, value, m_settings.NeedCardPwdOfSaveMoney);
}
void TDM_Member::SetNeedCardPwdOfAccount(bool value)
{
    writeFlag(settingsStore(), M::NeedVerifyCardPwdOfAccount, value, m_settings.NeedCardPwdOfAccount);
}

void TDM_Member::SetLastMemberFindItem(const QString &value)
{
    ProfileSettings::WriteText(settingsStore(), M::LastMemberFindItem, value);
    m_settings.LastMemberFindItem = value;
}

void TDM_Member::SetLastMemberCardFindItem(const QString &value)
{
    ProfileSettings::WriteText(settingsStore(), M::LastMemberCardFindItem, value);
    m_settings.LastMemberCardFindItem = value;
}

void TDM_Member::MakeAutoCardNO(QString &cardNo)
{
    // Every candidate is checked: two numbers given out within the same
    // seconds would otherwise make two cards with one number.
    constexpr int kTries = 600;
    // Candidates are the clock time as twelve digits, one second apart: at 2024-03-05 14:07:09 the
    // first is 240305140709, the next 240305140710. With 600 tries the search reaches just under
    // ten minutes ahead.
    QDateTime moment = now();
    for (int i = 0; i < kTries; ++i, moment = moment.addSecs(1)) {
        const QString candidate = moment.toString(QStringLiteral("yyMMddHHmmss"));
        // True is taken to mean that the number is free. cardNo is assigned only then, so the
        // caller's text is unchanged when the search ends in the exception.
        if (CheckSameCardNO(0, candidate)) {
            cardNo = candidate;
            return;
        }
    }
    throw Exception(QString::fromUtf8("无法生成未被使用的会员卡号"));
}

// ---- print fields ------------------------------------------------------------

bool TDM_Member::OpenSaveMoneyBillPrint(int billId)
{
    // A bill paid in several ways has no single mode, so more than one payment line of type 2
    // gives 10000; one line gives its own intPayMode, and none gives null. decCreditMoney is the
    // first line with mode 10, null when there is none.
    m_saveMoneyPrint = rowOf(
        localDb(),
        QStringLiteral("select a.*, (case when (select count(*) from Sale_BillPayDetails p where p.intBillID=a.intID and "
                       "p.intType=2)>1 then 10000 else (select p.intPayMode from Sale_BillPayDetails p where "
                       "p.intBillID=a.intID and p.intType=2 order by p.intID limit 1) end) as intPayMode, "
                       "(select p.decPayMoney from Sale_BillPayDetails p where p.intBillID=a.intID and p.intType=2 and "
                       "p.intPayMode=10 order by p.intID limit 1) as decCreditMoney from SaveMoneyBill a where a.intID=?"),
        billId);
    return !m_saveMoneyPrint.isEmpty();
}

bool TDM_Member::OpenWithdrawalPrint(int billId)
{
    m_withdrawalPrint = rowOf(localDb(), QStringLiteral("select * from Card_WithdrawalRecords where intID = ?"), billId);
    return !m_withdrawalPrint.isEmpty();
}

void TDM_Member::CloseSaveMoneyBillPrint()
{
    // An empty map is the closed state: from here on FillSaveMoneyBillPrintField leaves the values
    // it is given alone.
    m_saveMoneyPrint.clear();
}

void TDM_Member::CloseWithdrawalPrint()
{
    m_withdrawalPrint.clear();
}

// Answers one print field at a time from the row loaded by OpenSaveMoneyBillPrint, which has to
// run first. A name that matches no branch leaves value as it came in.
void TDM_Member::FillSaveMoneyBillPrintField(const QString &name, QVariant &value)
{
    const QVariantMap &r = m_saveMoneyPrint;
    if (r.isEmpty())
        return;
    // The column is lower-cased to match the keys of rowOf. An unknown column yields an invalid
    // QVariant, which turns into 0 or empty text instead of an error.
    auto f = [&r](const char *column) { return r.value(QString::fromLatin1(column).toLower()); };
    // Type 1 prints money amounts; any other value, including the 0 from a null column, prints
    // counts from intTime and intTimeSurplus.
    const int saleType = f("intSaleType").toInt();
    // Mode 1 prints the paid amount under 实收金额, every other mode under 结算金额. The credit field has
    // text only for mode 10000 with a credit above 0.
    const int payMode = f("intPayMode").toInt();
    if (name == QString::fromUtf8("单位名称"))
        value = required(m_local.billHeader, "billHeader").ShopName();
    else if (name == QString::fromUtf8("单据号"))
        value = QString::fromUtf8("单据号:") + f("vhrCode").toString();
    else if (name == QString::fromUtf8("充值时间"))
        value = QString::fromUtf8("充值时间:") + printTime(f("dtmCreateTime"));
    else if (name == QString::fromUtf8("会员卡号"))
        value = QString::fromUtf8("会员卡号:") + f("vhrMemberCardNO").toString();
    else if (name == QString::fromUtf8("顾客姓名"))
        value = QString::fromUtf8("姓名:") + f("vhrMemberName").toString();
    else if (name == QString::fromUtf8("卡类型"))
        value = QString::fromUtf8("卡类型:") + f("vhrMemberCardType").toString();
    else if (name == QString::fromUtf8("充值金额"))
        value = saleType == 1 ? QString::fromUtf8("充值金额:") + money(f("decAccountMoney"))
                              : QString::fromUtf8("充值次数:") + QString::number(f("intTime").toInt());
    else if (name == QString::fromUtf8("实收金额"))
        value = (payMode == 1 ? QString::fromUtf8("实收金额:") : QString::fromUtf8("结算金额:")) + money(f("decFUNDMoney"));
    else if (name == QString::fromUtf8("结算方式"))
        value = QString::fromUtf8("结算方式:") + required(m_local.billHeader, "billHeader").PayModeName(payMode);
    else if (name == QString::fromUtf8("挂账金额"))
        value = payMode == 10000 && f("decCreditMoney").toDouble() > 0 ? QString::fromUtf8("本次挂账:") + money(f("decCreditMoney"))
                                                                       : QString();
    else if (name == QString::fromUtf8("卡余额"))
        value = saleType == 1 ? QString::fromUtf8("余额:") + money(f("decAccountSurplus"))
                              : QString::fromUtf8("剩余次数:") + QString::number(f("intTimeSurplus").toInt());
    else if (name == QString::fromUtf8("联系电话"))
        value = QString::fromUtf8("电话:") + required(m_local.billHeader, "billHeader").ShopTel();
    else if (name == QString::fromUtf8("联系地址"))
        value = QString::fromUtf8("地址:") + required(m_local.billHeader, "billHeader").ShopAddress();
}

// Works like the deposit filler, on the map that OpenWithdrawalPrint loads: with nothing open or
// an unknown name, value is unchanged. The column names differ from the deposit bill, for example
// vhrBillCode instead of vhrCode and vhrCardNO instead of vhrMemberCardNO.
void TDM_Member::FillWithdrawalPrintField(const QString &name, QVariant &value)
{
    const QVariantMap &r = m_withdrawalPrint;
    if (r.isEmpty())
        return;
    auto f = [&r](const char *column) { return r.value(QString::fromLatin1(column).toLower()); };
    if (name == QString::fromUtf8("单位名称"))
        value = required(m_local.billHeader, "billHeader").ShopName();
    else if (name == QString::fromUtf8("单据号"))
        value = QString::fromUtf8("单据号:") + f("vhrBillCode").toString();
    else if (name == QString::fromUtf8("取款时间"))
        value = QString::fromUtf8("取款时间:") + printTime(f("dtmTime"));
    else if (name == QString::fromUtf8("会员卡号"))
        value = QString::fromUtf8("会员卡号:") + f("vhrCardNO").toString();
    else if (name == QString::fromUtf8("顾客姓名"))
        value = QString::fromUtf8("姓名:") + f("vhrMemberName").toString();
    else if (name == QString::fromUtf8("卡类型"))
        value = QString::fromUtf8("卡类型:") + f("vhrCardType").toString();
    else if (name == QString::fromUtf8("取款金额"))
        value = QString::fromUtf8("取款金额:") + money(f("decMoney"));
    else if (name == QString::fromUtf8("卡余额"))
        value = f("intSaleType").toInt() == 2 ? QString::fromUtf8("剩余次数:") + QString::number(f("intTimeSurplus").toInt())
                                              : QString::fromUtf8("余额:") + money(f("decAccountSurplus"));
    else if (name == QString::fromUtf8("联系电话"))
        value = QString::fromUtf8("电话:") + required(m_local.billHeader, "billHeader").ShopTel();
    else if (name == QString::fromUtf8("联系地址"))
        value = QString::fromUtf8("地址:") + required(m_local.billHeader, "billHeader").ShopAddress();
}

} // namespace quellix
