#pragma once

#include "IMemberBillHeader.h"
#include "IMemberMessaging.h"
#include "IMemberPoints.h"
#include "IMemberRecalcQueue.h"
#include "IMemberShopDay.h"
#include "core/data/MemTable.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>

#include <functional>

namespace quellix {

class IMemberCardBooking;
class TDM_Member;
class TDM_Model_Member;

// The one door through which screens of every area reach the member data
// that is not a plain record call: the member-area settings, reminder and
// birthday counts, gift stock, points operations on a card, money totals and
// the notice a member gets after a card deposit. It holds no member data;
// almost every operation forwards to the member data layer or the member
// settings and money module.
class TMemberController : public IMemberPoints
{
public:
    // What the facade asks of the rest of the system; each is required.
    struct Services
    {
        IMemberShopDay *day = nullptr;
        IMemberBillHeader *shop = nullptr;
        IMemberMessaging *messages = nullptr;
        IMemberRecalcQueue *recalc = nullptr;
    };

    TMemberController(TDM_Member &member, TDM_Model_Member &model, IMemberCardBooking &booking, Services services);
    TMemberController(const TMemberController &) = delete;
    TMemberController &operator=(const TMemberController &) = delete;

    // ---- settings (cached by the settings module) ---------------------------
    bool GetNeedAdminPSWForModifyCardType() const;
    void SetNeedAdminPSWForModifyCardType(bool value);
    // 0 "不显示", 1 "仅显示本次消费项目", 2 "全部显示".
    int GetPCardTimeShowModeAfterSale() const;
    void SetPCardTimeShowModeAfterSale(int value);
    int GetPCardTimeShowModeForSaleSMS() const;
    void SetPCardTimeShowModeForSaleSMS(int value);
    double GetRemindMemberCreditBegin() const;
    void SetRemindMemberCreditBegin(double value);
    double GetRemindMemberCreditEnd() const;
    void SetRemindMemberCreditEnd(double value);
    int GetBeforeMemberBirthRemindDays() const;
    void SetBeforeMemberBirthRemindDays(int value);
    int GetSaveMoneySendSMSMode() const;
    void SetSaveMoneySendSMSMode(int value);
    bool GetCanCardOperateClientAffirm() const;
    void SetCanCardOperateClientAffirm(bool value);
    int GetExtraRecordDefaultCate() const;
    void SetExtraRecordDefaultCate(int value);
    bool GetMemberRepaymentPrintBill() const;
    void SetMemberRepaymentPrintBill(bool value);
    bool GetAutoDeductServiceCharge() const;
    void SetAutoDeductServiceCharge(bool value);
    bool GetMemberCardAtTermCanUse() const;
    void SetMemberCardAtTermCanUse(bool value);
    bool GetCreateCardCanChangeMemberCode() const;
    void SetCreateCardCanChangeMemberCode(bool value);
    int GetSaleBillCheckCardPwdMode() const;
    void SetSaleBillCheckCardPwdMode(int value);
    bool GetAvailableCardOnlyShowMoneyBalance() const;
    void SetAvailableCardOnlyShowMoneyBalance(bool value);

    // ---- reminders and birthdays -----------------------------------------------
    int GetTodayRemindCount();
    void LoadMemberRemind(int memberId, MemTable &dataset, const QDate &date);
    int SaveMemberRemind(MemTable &dataset);
    int DeleteMemberRemind(int remindId);
    QDateTime GetBirthRemindDate() const;
    static QString MakeBirthdayLookUp(const QDate &from, const QDate &to);
    int GetBirthdayMemberCount(const QDate &from, const QDate &to);
    void GetBirthdayMobilePhones(QStringList &list, const QDate &date);
    QString GetMemberMobilePhone(int memberId);
    QString GetCardMobilePhone(int cardId);
    bool CheckMemberSameCode(int memberId, const QString &code);
    bool CheckMemberSameName(int memberId, const QString &name);
    int GetCreditMemberCount(double lower, double upper);
    void GetCreditMembers(int firstRow, int pageSize, MemTable &dataset, double lower, double upper);
    void GetCardTypeItems(int stopFilter, int saleType, QStringList &ids, QStringList &names);
    void GetCardTypeInfoSet(MemTable &dataset);
    // The deposits a former run left with their outcome unknown, asked
    // after on the server (TDM_Member::ResolveOpenDeposits).
    QStringList ResolveOpenDeposits();
    // The withdrawals a former run left open, asked after the same way
    // (TDM_Member::ResolveOpenWithdrawals).
    QStringList ResolveOpenWithdrawals();
    int AccountWithdrawal(int cardId, const QString &billCode, QString &cause, double amount,
                          const QString &bookingKey = QString());
    void InitializeShopCent();
    void InitializeCardCent(int cardId);

    // ---- gifts, rights, money ------------------------------------------------------
    bool IsGiftUsed(int giftId);
    bool DeleteGift(int giftId);
    void GetGiftInfo(int giftId, double &centPrice, double &stock);
    void DecGiftAmount(int giftId, double amount);
    void GetGiftItems(QStringList &names, QStringList &ids);
    void GetGiftSQL(QString &sql) const;
    void GetCentConvertGiftSQL(QString &sql) const;
    void LoadSaveMoneyBill(int billId, MemTable &dataset);
    bool HasPurview327();
    bool UserHasPurview328(int userId);
    struct MoneyTotals
    {
        double paid = 0, bankCard = 0, cash = 0, free = 0, memberCredit = 0, coupon = 0, presentMoney = 0,
               presentPoints = 0, withdrawals = 0, serviceCharges = 0;
    };
    MoneyTotals GetMemberMoneyTotals(const QString &cardNo, const QDate &begin, const QDate &end);
    void GetCreditRepaymentTotals(const QDate &begin, const QDate &end, double &cash, double &bankCard, double &free);
    QStringList GetSaveMoneyDaySummary(const QString &args);
    QStringList GetSaveMoneyBillList(const QString &args);
    QStringList GetWithdrawalDaySummary(const QString &args);
    QStringList GetWithdrawalList(const QString &args);

    // A card may be used in another shop of the chain when the second
    // character of its property text is "2".
    static bool IsCardShared(const QString &cardProperty);

    // Points on a card by kind (1-7); raises "积分操作方式未定义" for any
    // other. The points-detail id (0 when nothing was sent).
    int CentOperate(int kind, int cardId, const QString &cardNo, const QString &memberName,
                    const QString &cardTypeName, double amount, double pointsAfter,
                    const QString &bookingKey = QString()) override;
    // Whether a failed booking may stand on the server: the server did not
    // answer (its answer lost, late or cut off), as against its refusal,
    // which booked nothing.
    static bool OutcomeUnknown(const std::exception &e);

    // The SMS (and WeChat message) after a deposit; true when the SMS went.
    bool SendSaveMoneyNotice(int billId, bool interactive, bool noSMS, QString &message);
    // The text of the deposit SMS for a bill as the notice table holds it.
    QString SaveMoneyNoticeText(double accountMoney, const QDateTime &createTime, double moneyBalance,
                                int timesLeft) const;

    void OnSaveMoneyBackCalc(const QDate &date);
    void OnWithdrawalBackCalc(const QDate &date);
    // Points details are not kept here: the caller's dataset stays as it is.
    void LoadCentOperateDetails(int, MemTable &) {}

    // The notice table's fields.
    static QList<MemField> NoticeFields();
    MemTable &NoticeTable() { return m_notice; }

private:
    TDM_Member &m_member;
    TDM_Model_Member &m_model;
    IMemberCardBooking &m_booking;
    Services m_services;
    MemTable m_notice;
};

} // namespace quellix
