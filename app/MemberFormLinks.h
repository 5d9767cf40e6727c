#pragma once

#include "members/IRemindSMSScreens.h"
#include "members/ui/IItemCategoryLists.h"
#include "members/ui/IMemberFormContext.h"
#include "members/ui/IMemberFormSettings.h"
#include "members/ui/IMemberNeighbourScreens.h"
#include "members/ui/IMemberSMS.h"

#include <memory>

namespace quellix {

class ProgramModules;
struct ExtraRecordServices;

// What the customer screens reach of the rest of the program, over the
// modules start-up made: the shop and user of the system module, the member
// settings, the SMS client with its send dialog, the payment, card and
// card-account windows, the item lists, and the reminder SMS's dialogs.
// Modules made later in the start-up (the card issue, the extra records)
// are read when a screen asks.
class MemberFormLinks : public IMemberFormContext,
                        public IMemberFormSettings,
                        public IMemberSMS,
                        public IMemberNeighbourScreens,
                        public IItemCategoryLists,
                        public IRemindSMSScreens
{
public:
    explicit MemberFormLinks(ProgramModules &modules);
    ~MemberFormLinks() override;
    MemberFormLinks(const MemberFormLinks &) = delete;
    MemberFormLinks &operator=(const MemberFormLinks &) = delete;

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
    ProgramModules &m_m;
    std::unique_ptr<ExtraRecordServices> m_extra;
};

} // namespace quellix
