// The card dialog's services at start-up: new cards with their first
// deposit over the member data layer, the card-account client's deposit
// modes, the recalculation queue and the administrator's consent.
#include "ProgramModules.h"

#include "CardIssueRules.h"
#include "DaoCommonAdapter.h"
#include "cards/ui/CardIssueFormServices.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/TDMSys.h"
#include "data_access/Tdm_DAO.h"
#include "members/TDM_Member.h"
#include "members/TMemberController.h"
#include "sale/TDM_Sale.h"
#include "shell/TfrmInputPSW.h"
#include "cards/ui/MemberCardFrameAdapter.h"
#include "payment/wallet/Tdm_Alipay.h"
#include "payment/wallet/ui/WalletForms.h"

#include <QApplication>
#include "shell/desk/TDM_Thread.h"
#include "staff/TDM_Employee.h"

namespace quellix {

void ProgramModules::CreateCardIssueModules(const CardTypeServices &cardTypes)
{
    if (!memberForms)
        return;
    TDMSys *s = sys.get();
    TDM_Thread *t = thread.get();
    DaoCommonAdapter *dc = daoCommon.get();
    TDM_Member *dm = member.get();
    TMemberController *c = memberController.get();
    Tdm_AccountMgr *a = accountMgr.get();
    auto forms = std::make_shared<CardIssueFormServices>();
    forms->customer = *memberForms;
    forms->cardTypes = cardTypes;
    forms->dao = dao.get();
    forms->issue.Now = [s] { return s->GetNow(); };
    forms->issue.BusinessDate = [dc](const QDateTime &moment) { return dc->GetBusinessDate(moment); };
    forms->issue.UserName = [s] { return s->User().Name(); };
    forms->issue.ShopID = [s] { return s->ShopID(); };
    forms->issue.Authorise = [this, s](const QString &rightName) {
        // Any user holding the right may consent; the administrator (11) is offered first.
        return TfrmInputPSW::Execute(
            shellServices, 1, 0, [s](int id, const QString &password) { return s->CheckUserPassword(QString::number(id), password); },
            11, QStringLiteral("管理员密码"), rightName);
    };
    forms->issue.AddBackCalcTask = [t](int type, int data, const QDateTime &start, const QDateTime &end) {
        if (t->AddBackCalcTask)
            t->AddBackCalcTask(type, data, start, end);
    };
    forms->issue.SendDepositNotice = [c](int billId) {
        // Setting 617: 1 the SMS editor first, 2 sent directly, 3 sent and
        // its outcome shown, 0 no SMS (the WeChat notice still goes).
        const int mode = c->GetSaveMoneySendSMSMode();
        QString message;
        c->SendSaveMoneyNotice(billId, mode == 1, mode == 0, message);
        return mode == 3 ? message : QString();
    };
    // The wallet module is made later in the start-up: each call finds it.
    forms->issue.FaceToFacePay = [](int kind, double amount) {
        return WalletForms::Charge(kind, amount, amount, false, QApplication::activeWindow());
    };
    forms->issue.RefundTrade = [](int tradeId) {
        if (Tdm_Alipay::Instance())
            WalletForms::GiveBack(tradeId, QApplication::activeWindow());
    };
    forms->user = s;
    cardIssueRules = std::make_unique<CardIssueRules>(*this);
    forms->rules = cardIssueRules.get();
    forms->gainCalculator = &GainCalculator();
    cardIssueForms = forms;
    // The member card dialog hosts the card-issue frame.
    memberForms->MakeCardFrame = [forms](QWidget *parent) { return MemberCardFrameAdapter::Make(*forms, parent); };
}

} // namespace quellix
