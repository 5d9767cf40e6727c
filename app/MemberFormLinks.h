#pragma once

#include "members/IRemindSMSScreens.h"
#include "members/ui/IItemCategoryLists.h"
#include "members/ui/IMemberFormContext.h"
#include "members/ui/IMemberFormSettings.h"
#include "members/ui/IMemberNeighbourScreens.h"
#include "members/ui/IMemberSMS.h"
#include "payment/ui/PayFormServices.h"

#include <memory>

namespace quellix {

class CardModules;
class ItemModules;
class MemberModules;
class TDMSys;
class TDMSysWeb;
class Tdm_DAO;
struct ExtraRecordServices;

// What the customer screens reach of the rest of the program: the shop and
// user of the system module, the SMS client with its send dialog, the item
// lists, the reminder SMS's dialogs and the payment dialogs over the modules
// made before it; the member settings, the card and card-account windows
// and the extra records over the modules made after it, which start-up hands
// over as it makes them (the member modules are made with these links).
class MemberFormLinks : public IMemberFormContext,
                        public IMemberFormSettings,
                        public IMemberSMS,
                        public IMemberNeighbourScreens,
                        public IItemCategoryLists,
                        public IRemindSMSScreens
{
public:
    MemberFormLinks(TDMSys &sys, TDMSysWeb &web, Tdm_DAO &dao, ItemModules &items, const PayFormServices &payForms);
    ~MemberFormLinks() override;
    MemberFormLinks(const MemberFormLinks &) = delete;
    MemberFormLinks &operator=(const MemberFormLinks &) = delete;

    // The member modules these links are made for.
    void SetMembers(MemberModules &members) { m_members = &members; }
    // The card windows, made after the member modules.
    void SetCards(CardModules &cards) { m_cards = &cards; }
    // The extra-record windows, made after the member modules.
    void SetExtraRecords(const ExtraRecordServices &services);
    bool HasExtraRecords() const { return bool(m_extra); }

    int ShopID() override;
    QString ShopName() override;
    QString UserID() override;
    QString UserName() override;
    int Purview(int functionId) override;
    QDateTime Now() override;
    QDate BusinessDate() override;
    void Trace(const QString &line) override;

    bool CanChangeMemberCode() override;
    bool CanUseEnroll() override;
    bool WeightLossVisible() override;
    int DefCardEmpGainType() override;
    double RemindMinBalance() override;
    int RemindMinTime() override;
    int RemindNoSaleMinDay() override;
    bool NeedVerifyMemberCredit() override;
    bool GetRepaymentPrintBill() override;
    void SetRepaymentPrintBill(bool value) override;

    bool SendReminder(const QStringList &mobiles, const QString &content, bool interactive) override;
    bool SendReminderEdited(const QStringList &mobiles, QString &content) override;
    bool Send(const QStringList &mobiles, const QString &content, bool interactive, QString &outcome) override;

    void ShowCreditAccount(int memberId, const QString &memberName, bool &printBill, bool canRepay,
                           QWidget *parent) override;
    void ShowExtraRecords(int memberId, QWidget *parent) override;
    std::unique_ptr<IMemberCardFrame> MakeCardFrame(QWidget *parent) override;
    void ShowAccountBalance(int cardId, bool newStyle, bool purview327, bool canChange, QWidget *parent) override;

    void ItemCategories(int kind, QStringList &names, QStringList &ids) override;
    void CategoryItems(int categoryId, QStringList &names, QStringList &ids) override;

    bool ShowContent(QStringList &numbers, QString &content) override;
    void ShowMessage(const QString &text) override;
    bool Ask(const QString &text) override;

private:
    TDMSys &m_sys;
    TDMSysWeb &m_web;
    Tdm_DAO &m_dao;
    ItemModules &m_items;
    MemberModules *m_members = nullptr;
    CardModules *m_cards = nullptr;
    const PayFormServices m_payForms;
    std::unique_ptr<ExtraRecordServices> m_extra;
};

} // namespace quellix
