#include "CardAccountHooks.h"

#include "BillMultiPay.h"
#include "chain_accounts/Tdm_AccountMgr.h"

#include <QUuid>

namespace quellix {

void CardAccountHooks::Connect(BillMultiPay &pay, Tdm_AccountMgr &accounts, const Settings &settings)
{
    BillMultiPay *payment = &pay;
    Tdm_AccountMgr *mgr = &accounts;
    pay.OnPayByMoneyCard = [payment, mgr](bool trial, int card, double money, double &realMoney) {
        return mgr->CardAccountConsume(card, 0, money, payment->CurrentBillCode(), trial, realMoney);
    };
    pay.OnPayByTimeCard = [payment, mgr](bool trial, int card, double money, int times, double &realMoney) {
        return mgr->CardAccountConsume(card, times, money, payment->CurrentBillCode(), trial, realMoney);
    };
    pay.OnPayByPoints = [payment, mgr](bool trial, int card, double points) {
        return mgr->DescCentDetail(card, trial, points, payment->CurrentBillCode());
    };
    pay.OnPayByMemberCredit = [payment, mgr](bool trial, int member, double money, double &realMoney) {
        return mgr->MemberCreditConsume(member, payment->CurrentBillCode(), money, trial, realMoney);
    };
    pay.OnUndoCardPay = [mgr](int payMode, int detailId, double, int) {
        switch (payMode) {
        case pmPoints:
            mgr->DescCentCancel(detailId);
            break;
        case pmMemberCredit:
            mgr->MemberCreditConsumeCancel(detailId);
            break;
        case pmCountSettle:
            // The count-settle row's own id: its items are found locally.
            mgr->LocalPayItemTimeCancel(detailId);
            break;
        default:
            mgr->CardAccountConsumeCancel(detailId);
        }
    };
    pay.OnUndoPayPoints = [mgr](int detailId, double) { mgr->AddCentCancel(detailId); };
    pay.OnAddPayPoints = [payment, mgr, settings](bool trial, int payMode, int card, double payMoney, double,
                                                 double &points) {
        points = 0;
        // Only money the shop takes in earns points: cash, stored value,
        // bank card and credit.
        const bool earns = payMode == pmCash || payMode == pmMoneyCard || payMode == pmBankCard
                           || payMode == pmMemberCredit;
        if (card <= 0 || !earns || !settings.pointsRatio)
            return 0;
        points = payMoney * settings.pointsRatio(card) / 100;
        if (trial || points <= 0)
            return 0;
        return mgr->AddCentDetail(card, points, payment->CurrentBillCode(), false);
    };
    pay.OnGetMemberCreditInfo = [mgr](int member) { return mgr->GetMemberCreditInfo(member); };
    pay.OnGetPackageTimeItems = [mgr](int card) {
        const auto items = card == mgr->BoundCardID() ? mgr->CopyBoundTimeItems() : std::nullopt;
        return items ? items->lines : QStringList();
    };
    pay.OnBatchCardPay = [payment, mgr, settings](bool trial, QStringList &items) {
        mgr->BatchPay(trial, payment->CurrentBillCode(), QUuid::createUuid().toString(QUuid::WithoutBraces),
                      settings.addCentByRealMoney, settings.addCentRate, items);
    };
    pay.OnBatchCardPayCancel = [mgr](const QStringList &items) { mgr->BatchPayCancel(items); };
    pay.OnUndoPackageItems = [mgr](const QStringList &items) { mgr->PackageItemsCancel(items); };
    pay.OnLog = [mgr](const QString &text) { mgr->LogText(text); };
}

} // namespace quellix
