#pragma once

#include "IMemberRights.h"
#include "core/data/MemTable.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace quellix {

class DbConnection;
class TDM_Model_BasicData_SystemProfile;

// The member-area settings 604 and 612-625 with their cache, the gift stock
// of the points-for-gift screens and the read-only money queries over the
// local deposit, withdrawal, service-charge and repayment tables. Reached
// only through the member facade.
class TDM_Model_Member
{
public:
    // Reads every setting into the cache. Without `rights` every right is refused.
    TDM_Model_Member(DbConnection &db, TDM_Model_BasicData_SystemProfile &settings, IMemberRights *rights = nullptr);
    TDM_Model_Member(const TDM_Model_Member &) = delete;
    TDM_Model_Member &operator=(const TDM_Model_Member &) = delete;

    struct Cache
    {
        int BeforeMemberBirthRemindDays = 0;
        bool NeedAdminPSWForModifyCardType = false;
        int PCardTimeShowModeAfterSale = 0;
        int PCardTimeShowModeForSaleSMS = 0;
        double RemindMemberCreditBegin = 0;
        double RemindMemberCreditEnd = 0;
        int SaveMoneySendSMSMode = 0;
        bool CanCardOperateClientAffirm = true;
        int ExtraRecordDefaultCate = 0;
        bool MemberRepaymentPrintBill = false;
        bool AutoDeductServiceCharge = false;
        bool MemberCardAtTermCanUse = true;
        bool CreateCardCanChangeMemberCode = true;
        int SaleBillCheckCardPwdMode = 1;
        bool AvailableCardOnlyShowMoneyBalance = false;
    };
    const Cache &Cached() const { return m_cache; }

    int LoadBeforeMemberBirthRemindDays();
    bool LoadNeedAdminPSWForModifyCardType();
    int LoadPCardTimeShowModeAfterSale();
    int LoadPCardTimeShowModeForSaleSMS();
    double LoadRemindMemberCreditBegin();
    double LoadRemindMemberCreditEnd();
    int LoadSaveMoneySendSMSMode();
    bool LoadCanCardOperateClientAffirm();
    int LoadExtraRecordDefaultCate();
    bool LoadMemberRepaymentPrintBill();
    bool LoadAutoDeductServiceCharge();
    bool LoadMemberCardAtTermCanUse();
    bool LoadCreateCardCanChangeMemberCode();
    int LoadSaleBillCheckCardPwdMode();
    bool LoadAvailableCardOnlyShowMoneyBalance();
    void SetBeforeMemberBirthRemindDays(int value);
    void SetNeedAdminPSWForModifyCardType(bool value);
    void SetPCardTimeShowModeAfterSale(int value);
    void SetPCardTimeShowModeForSaleSMS(int value);
    void SetRemindMemberCreditBegin(double value);
    void SetRemindMemberCreditEnd(double value);
    void SetSaveMoneySendSMSMode(int value);
    void SetCanCardOperateClientAffirm(bool value);
    void SetExtraRecordDefaultCate(int value);
    void SetMemberRepaymentPrintBill(bool value);
    void SetAutoDeductServiceCharge(bool value);
    void SetMemberCardAtTermCanUse(bool value);
    void SetCreateCardCanChangeMemberCode(bool value);
    void SetSaleBillCheckCardPwdMode(int value);
    void SetAvailableCardOnlyShowMoneyBalance(bool value);

    // ---- gifts -------------------------------------------------------------
    static QString GiftSQL() { return QStringLiteral("select * from Gift where intStatus  > 0"); }
    static QString CentConvertGiftSQL() { return QStringLiteral("select * from CentConvertGift where intID > 0"); }
    bool IsGiftUsed(int giftId);
    // A gift ever exchanged is hidden, any other removed; false when no
    // active gift has the id.
    bool DeleteGift(int giftId);
    void GetGiftInfo(int giftId, double &centPrice, double &stock);
    void DecGiftAmount(int giftId, double amount);
    void GetGiftItems(QStringList &names, QStringList &ids);

    bool HasPurview327();
    bool UserHasPurview328(int userId);

    // The deposit bill with the pay mode of its first deposit payment line.
    void LoadSaveMoneyBill(int billId, MemTable &dataset);

    // ---- money totals --------------------------------------------------------
    struct SaveMoneyTotals
    {
        double paid = 0, bankCard = 0, cash = 0, free = 0, memberCredit = 0, coupon = 0, presentMoney = 0,
               presentPoints = 0;
    };
    SaveMoneyTotals GetSaveMoneyTotals(const QString &cardNo, const QDate &begin, const QDate &end);
    double GetWithdrawalTotal(const QString &cardNo, const QDate &begin, const QDate &end);
    double GetServiceChargeTotal(const QDate &begin, const QDate &end);
    void GetCreditRepaymentTotals(const QDate &begin, const QDate &end, double &cash, double &bankCard, double &free);

    // Input: a list text with CardNO, BeginDate, EndDate and EmpId; one row
    // text per result row.
    QStringList GetSaveMoneyDaySummary(const QString &args);
    QStringList GetSaveMoneyBillList(const QString &args);
    QStringList GetWithdrawalDaySummary(const QString &args);
    QStringList GetWithdrawalList(const QString &args);

private:
    struct Filter;
    Filter filterOf(const QString &args) const;
    QStringList rowTexts(const QString &sql, const QVariantList &values);
    // The deposit or withdrawal rows of a list text's filter.
    QStringList listRows(const QString &args, bool deposits, const QString &select, const QString &tail);

    DbConnection &m_db;
    TDM_Model_BasicData_SystemProfile &m_settings;
    IMemberRights *m_rights;
    Cache m_cache;
};

} // namespace quellix
